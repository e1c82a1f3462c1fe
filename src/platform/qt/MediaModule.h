#pragma once

#include "platform/IMediaPicker.h"
#include "platform/ISound.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The camera as the media module drives it: one still into a file.
class ICameraBackend {
public:
    virtual ~ICameraBackend() = default;
    virtual bool HasCamera() const = 0;
    // One picture from the preferred camera (else the default) into `file`; `done` once, with
    // the file, or nullopt (the reason logged) on error or after `timeoutMs`.
    virtual void Capture(PreferredCamera camera, const std::string& file, int timeoutMs,
                         std::function<void(std::optional<std::string>)> done) = 0;
};

// QtMultimedia (and the audio and codec libraries behind it: a dozen shared libraries) lives in
// a module of its own, loaded when the game is up rather than before its first frame
// (QtMediaModule). It exports these two functions by these names; what they build belongs to
// the caller.
using CreateSoundFunction = ISound* (*)(const char* soundFolder);
using CreateCameraFunction = ICameraBackend* (*)();
inline constexpr const char* MEDIA_MODULE_SOUND_ENTRY = "whovote_media_create_sound";
inline constexpr const char* MEDIA_MODULE_CAMERA_ENTRY = "whovote_media_create_camera";
inline constexpr const char* MEDIA_MODULE_NAME = "whovote-media";

} // namespace platform
