#pragma once

#include <string>

namespace platform {

// Which phone family the app runs on; the desktop build is Other.
enum class RuntimePlatform { Android, IPhone, Other };

// A rectangle in screen pixels with its origin at the bottom-left corner.
struct PixelRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Facts about this device and app install. Values are fixed for the run except the keep-awake
// switch; folders exist when they are handed out.
class IDevice {
public:
    virtual ~IDevice() = default;

    // Stable per machine and profile, a UUID in its usual form with "-" (36 characters).
    virtual std::string DeviceUniqueIdentifier() const = 0;
    // A random secret of this profile, created once and kept owner-only, that binds the player's
    // seat in a room to this device (sent in the socket handshake, never logged or shown).
    // Empty when none could be kept. May wait for a new secret to be written.
    virtual std::string SeatSecret() const = 0;
    // Waits until a new identifier and seat secret are on disk; called before either is sent
    // anywhere. False when one could not be kept (logged).
    virtual bool WaitKept() const = 0;
    // Human-readable operating system name and version, e.g. "Debian GNU/Linux 12 (bookworm)".
    virtual std::string OperatingSystem() const = 0;
    // The device's language as an ISO 639 code with an optional region ("nb-NO", "en-US", "fr").
    // PreferenceHelper::MapSystemLanguage turns it into one of the game's language codes.
    virtual std::string SystemLanguage() const = 0;
    virtual RuntimePlatform Platform() const = 0;
    // The app's version text as set at build time.
    virtual std::string AppVersion() const = 0;

    // Folders of this profile: persistent data, a cache the system may clear, and the config
    // folder that holds the preferences and settings files. Absolute paths without a trailing "/".
    virtual std::string PersistentDataPath() const = 0;
    virtual std::string TemporaryCachePath() const = 0;
    virtual std::string ConfigPath() const = 0;

    // The virtual phone screen in pixels and its safe area (origin bottom-left).
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual PixelRect SafeArea() const = 0;

    // Keeps the screen from sleeping while on. Honoured where the system offers it, else recorded.
    virtual void SetKeepScreenOn(bool on) = 0;
    virtual bool KeepScreenOn() const = 0;
};

} // namespace platform
