#pragma once

#include "platform/IDevice.h"

#include <QByteArray>

#include <functional>

namespace platform {

// Device facts on a desktop. Folders come from QStandardPaths with the profile as a sub-folder
// (tests and automation may give their own roots); the identifier is a random UUID created on
// first use and kept in the data folder, so each profile on each machine has its own for good.
class QtDevice : public IDevice {
public:
    struct Options {
        std::string profile = "default";
        // Empty: QStandardPaths' AppDataLocation, CacheLocation and AppConfigLocation.
        std::string dataRoot, cacheRoot, configRoot;
        int screenWidth = 1284;
        int screenHeight = 2778;
        PixelRect safeArea{0, 0, 1284, 2778};
        // Called when the keep-awake switch changes (the app may inhibit the screen saver);
        // without it the switch is only recorded.
        std::function<void(bool)> keepAwakeHook;
    };

    explicit QtDevice(Options options);

    std::string DeviceUniqueIdentifier() const override { return _deviceId; }
    std::string SeatSecret() const override { return _seatSecret; }
    std::string OperatingSystem() const override;
    std::string SystemLanguage() const override;
    RuntimePlatform Platform() const override { return RuntimePlatform::Other; }
    std::string AppVersion() const override;
    std::string PersistentDataPath() const override { return _dataPath; }
    std::string TemporaryCachePath() const override { return _cachePath; }
    std::string ConfigPath() const override { return _configPath; }
    int ScreenWidth() const override { return _options.screenWidth; }
    int ScreenHeight() const override { return _options.screenHeight; }
    PixelRect SafeArea() const override { return _options.safeArea; }
    void SetKeepScreenOn(bool on) override;
    bool KeepScreenOn() const override { return _keepScreenOn; }

    // A profile name usable as one folder name: letters, digits, "-", "_" and "." (not first),
    // at most 64 characters; anything else becomes "_", empty becomes "default".
    static std::string SanitizeProfile(const std::string& profile);
    // The file in the data folder that holds the identifier.
    static constexpr const char* DEVICE_ID_FILE = "device-id";
    // The file in the data folder that holds the seat secret (owner-only).
    static constexpr const char* SEAT_SECRET_FILE = "seat-secret";
    // 16 to 256 letters, digits, "-" or "_": what the game server takes as a seat secret.
    static bool IsSeatSecret(const QByteArray& text);

private:
    std::string LoadOrCreateDeviceId() const;
    std::string LoadOrCreateSeatSecret() const;

    Options _options;
    std::string _dataPath, _cachePath, _configPath;
    std::string _deviceId;
    std::string _seatSecret;
    bool _keepScreenOn = false;
};

} // namespace platform
