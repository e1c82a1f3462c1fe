#pragma once

#include "platform/IPermissions.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

enum class PickSource { Gallery, Camera };
enum class PreferredCamera { Default, Rear, Front };

// A picked or taken picture's local path; nullopt when the person cancelled or nothing came.
using PickCallback = std::function<void(std::optional<std::string> path)>;

// Gallery picker, camera capture and the app-settings opener.
class IMediaPicker {
public:
    virtual ~IMediaPicker() = default;

    // Starts the gallery picker for one file of that MIME type ("image/*") and answers the
    // permission at once; the path arrives later on the UI thread (not at all when the
    // permission is not Granted).
    virtual Permission PickImageFromGallery(PickCallback done, const std::string& title,
                                            const std::string& mimeType) = 0;

    virtual bool HasCamera() const = 0;
    // True while a capture is running.
    virtual bool IsCameraBusy() const = 0;
    // Takes one picture, saved as JPEG when asked, and answers the permission at once. Without a
    // camera the path comes back empty ("no camera" is logged). maxSize ≤ 0: full size.
    virtual Permission TakePicture(PickCallback done, int maxSize, bool saveAsJpeg,
                                   PreferredCamera camera) = 0;

    virtual bool CanOpenSettings() const = 0;
    // Opens this app's settings page; false when it could not.
    virtual bool OpenSettings() = 0;

    // Automation: the next pick from that source answers with this path (or cancels with
    // nullopt) without showing anything.
    virtual void QueueAnswer(PickSource source, std::optional<std::string> path) = 0;
    // Automation: the next pick from either source answers with this path, once.
    virtual void QueueAnswerAny(std::optional<std::string> path) { QueueAnswer(PickSource::Gallery, std::move(path)); }
};

} // namespace platform
