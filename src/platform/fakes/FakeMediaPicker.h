#pragma once

#include "platform/IMediaPicker.h"
#include "platform/fakes/FakeSimpleServices.h"
#include "platform/fakes/PendingCalls.h"

#include <deque>
#include <utility>

namespace platform {

// Answers permissions from `permissions` (its own table, Granted unless set; FakePlatform points
// it at the shared FakePermissions), holds each pick until the test answers it, or answers with
// what QueueAnswer set (on RunPending).
class FakeMediaPicker : public IMediaPicker {
public:
    Permission PickImageFromGallery(PickCallback done, const std::string& title, const std::string& mimeType) override;
    bool HasCamera() const override { return hasCamera; }
    bool IsCameraBusy() const override { return cameraBusy; }
    Permission TakePicture(PickCallback done, int maxSize, bool saveAsJpeg, PreferredCamera camera) override;
    bool CanOpenSettings() const override { return canOpenSettings; }
    bool OpenSettings() override {
        ++settingsOpened;
        return canOpenSettings;
    }
    void QueueAnswer(PickSource source, std::optional<std::string> path) override {
        queued.emplace_back(source, std::move(path));
    }
    // Recorded apart: answers for whichever source asks first.
    void QueueAnswerAny(std::optional<std::string> path) override { queuedAny.push_back(std::move(path)); }
    // Answers held picks that have a queued answer for their source (or for either source).
    std::size_t RunPending();

    FakePermissions ownPermissions;
    IPermissions* permissions = &ownPermissions;
    bool hasCamera = true;
    bool cameraBusy = false;
    bool canOpenSettings = true;
    int settingsOpened = 0;

    struct Pick { PickSource source; std::string title; std::string mimeType; int maxSize = -1; bool jpeg = true; };
    std::vector<Pick> picks; // every request, permitted or not
    PendingCalls<std::optional<std::string>> galleryPending;
    PendingCalls<std::optional<std::string>> cameraPending;
    std::deque<std::pair<PickSource, std::optional<std::string>>> queued;
    std::deque<std::optional<std::string>> queuedAny;
};

} // namespace platform
