#pragma once

#include "automation/AutomationDriver.h"
#include "platform/IMediaPicker.h"

#include <QObject>
#include <deque>
#include <optional>
#include <string>

namespace automation {

// The gallery and the camera under automation. A request is answered by the next "pick",
// whichever of the two asked: an answer given before the request is kept until one comes,
// and a request made before any answer waits for one, as a person would look at the picker.
// Permissions are checked as the real picker does (refused: no request, no answer used).
// The settings opener is the wrapped picker's (under automation it only records).
class AutomationMediaPicker : public platform::IMediaPicker, public IPickAnswers {
public:
    AutomationMediaPicker(platform::IMediaPicker* inner, platform::IPermissions* permissions);
    ~AutomationMediaPicker() override;

    platform::Permission PickImageFromGallery(platform::PickCallback done, const std::string& title,
                                              const std::string& mimeType) override;
    bool HasCamera() const override { return true; }
    bool IsCameraBusy() const override { return _waiting.has_value() && _waiting->source == platform::PickSource::Camera; }
    platform::Permission TakePicture(platform::PickCallback done, int maxSize, bool saveAsJpeg,
                                     platform::PreferredCamera camera) override;
    bool CanOpenSettings() const override { return _inner && _inner->CanOpenSettings(); }
    bool OpenSettings() override { return _inner && _inner->OpenSettings(); }
    void QueueAnswer(platform::PickSource source, std::optional<std::string> path) override;

    bool AnswerNextPick(std::optional<std::string> path) override;
    int QueuedAnswers() const override { return int(_answers.size()); }
    bool IsRequestWaiting() const { return _waiting.has_value(); }

private:
    struct Waiting {
        platform::PickSource source;
        platform::PickCallback done;
    };
    platform::Permission Request(platform::PickSource source, platform::PermissionKind kind, platform::PickCallback done);
    void Deliver(platform::PickCallback done, std::optional<std::string> path);

    platform::IMediaPicker* _inner;
    platform::IPermissions* _permissions;
    std::deque<std::optional<std::string>> _answers;
    std::optional<Waiting> _waiting;
    QObject _context;
};

} // namespace automation
