#pragma once

#include "platform/IDevice.h"

#include "platform/qt/KeptFiles.h"

#include <QByteArray>

#include <functional>
#include <memory>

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
        // Runs on the writer's thread before a new identity file replaces the old one; false
        // fails it. Tests stand in a full disk or a crash with it.
        KeptFiles::Gate writeGate;
    };

    // A new profile's identifier and seat secret are made at once and written on a thread of
    // their own (the first frame does not wait for the disk); the destructor waits for them.
    explicit QtDevice(Options options);
    ~QtDevice() override;

    std::string DeviceUniqueIdentifier() const override { return _deviceId; }
    // Waits for a new secret to be on disk; empty when it could not be kept.
    std::string SeatSecret() const override;
    bool WaitKept() const override;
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
    // Empty when a new one must be made.
    std::string LoadDeviceId() const;
    std::string LoadSeatSecret() const;
    void KeepNewFiles();

    Options _options;
    std::string _dataPath, _cachePath, _configPath;
    std::string _deviceId;
    std::string _seatSecret;
    bool _keepScreenOn = false;
    // Set while new files are written; which of them were made.
    std::unique_ptr<KeptFiles> _newFiles;
    bool _newDeviceId = false, _newSeatSecret = false;
    mutable bool _waited = false;
};

} // namespace platform
