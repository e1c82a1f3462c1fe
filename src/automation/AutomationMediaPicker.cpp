/*
 * Pairs image requests with prepared answers, whichever comes first. A request passes the
 * permission check, then takes the oldest stored answer or is parked in _waiting; AnswerNextPick
 * completes the parked request or stores its answer for later. Because each side looks for the
 * other before storing anything, a parked request and stored answers never exist together.
 */
#include "automation/AutomationMediaPicker.h"

#include "platform/IPermissions.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAutoPick, "whovote.automation.pick")

namespace automation {

AutomationMediaPicker::AutomationMediaPicker(platform::IMediaPicker* inner, platform::IPermissions* permissions)
    : _inner(inner), _permissions(permissions) {}

AutomationMediaPicker::~AutomationMediaPicker() = default;

platform::Permission AutomationMediaPicker::PickImageFromGallery(platform::PickCallback done, const std::string&,
                                                                 const std::string&) {
    return Request(platform::PickSource::Gallery, platform::PermissionKind::Photos, std::move(done));
}

platform::Permission AutomationMediaPicker::TakePicture(platform::PickCallback done, int, bool, platform::PreferredCamera) {
    return Request(platform::PickSource::Camera, platform::PermissionKind::Camera, std::move(done));
}

platform::Permission AutomationMediaPicker::Request(platform::PickSource source, platform::PermissionKind kind,
                                                    platform::PickCallback done) {
    // Without a permission service each request counts as granted.
    const platform::Permission permission = _permissions ? _permissions->Check(kind) : platform::Permission::Granted;
    const char* what = source == platform::PickSource::Camera ? "camera" : "gallery";
    // A refusal returns before the callback is kept, so done is never called and the caller must
    // act on the returned value.
    if (permission != platform::Permission::Granted) {
        qCInfo(lcAutoPick) << what << "request refused:" << platform::ToString(permission);
        return permission;
    }
    if (!_answers.empty()) {
        std::optional<std::string> path = std::move(_answers.front());
        _answers.pop_front();
        // Log before the move below; an empty optional stands for a cancel.
        qCInfo(lcAutoPick) << what << "request answered with a prepared" << (path ? "file" : "cancel");
        Deliver(std::move(done), std::move(path));
        return permission;
    }
    // One picker on the screen at a time: a newer request replaces an older one, which is
    // cancelled as if the person had closed it.
    if (_waiting) {
        qCInfo(lcAutoPick) << "a newer request replaces the one still waiting (cancelled)";
        Deliver(std::move(_waiting->done), std::nullopt);
    }
    qCInfo(lcAutoPick) << what << "request waits for a pick";
    _waiting = Waiting{source, std::move(done)};
    return permission;
}

// The source is ignored: the answer goes to whichever request is parked or comes next.
void AutomationMediaPicker::QueueAnswer(platform::PickSource, std::optional<std::string> path) {
    AnswerNextPick(std::move(path));
}

// Returns true when a parked request took the answer, false when it was stored.
bool AutomationMediaPicker::AnswerNextPick(std::optional<std::string> path) {
    if (_waiting) {
        Waiting w = std::move(*_waiting);
        _waiting.reset();
        Deliver(std::move(w.done), std::move(path));
        return true;
    }
    _answers.push_back(std::move(path));
    return false;
}

void AutomationMediaPicker::Deliver(platform::PickCallback done, std::optional<std::string> path) {
    // Always on a later turn, as the real pickers answer.
    QTimer::singleShot(0, &_context, [done = std::move(done), path = std::move(path)] {
        if (done) done(path);
    });
}

} // namespace automation
