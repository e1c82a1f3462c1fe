#pragma once

#include "platform/Platform.h"
#include "platform/qt/UrlOpener.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class QtAnalytics;
class QtDevice;
class QtHaptics;
class QtHttp;
class QtImages;
class QtLocalization;
class QtMediaPicker;
class QtOnlineServices;
class QtPermissions;
class QtPreferences;
class QtPush;
class QtReachability;
class QtReview;
class QtShare;
class QtMediaModule;
class QtModuleSound;
class ICameraBackend;
class QtStorePage;

struct QtPlatformOptions {
    std::string profile = "default";
    int screenWidth = 1284;
    int screenHeight = 2778;
    PixelRect safeArea{0, 0, 1284, 2778};

    // Automation: no dialogs, no camera and no external program. Addresses that would be
    // opened are logged and recorded (OpenedUrls) instead; picks answer only what was queued.
    bool automation = false;

    // Empty: WHOVOTE_ASSETS_DIR from the environment, else the resources built in (":/assets").
    std::string assetsDir;
    // Empty: the QStandardPaths locations (each with the profile as a sub-folder).
    std::string dataRoot, cacheRoot, configRoot, picturesDir;

    bool useSystemNetworkInformation = true;
    // Set: the reachability answer from the start (automation against a local server on a machine
    // without a network route sets true; a "no internet" run sets false).
    std::optional<bool> reachabilityOverride;
    bool pushEnabled = true;
    bool notificationsAllowed = true;
    std::string initialLanguage = "en";

    // Empty: QDesktopServices::openUrl (or, under automation, record only).
    UrlOpener openUrl;
    std::function<void(HapticKind)> hapticsHook;
    std::function<void(bool)> keepAwakeHook;
};

// Owns the Qt services of one app run. Bundle() hands them out without ownership; the concrete
// services stay reachable for what the interfaces leave out (automation hooks).
class QtPlatform {
public:
    // File names inside the profile's config folder.
    static constexpr const char* PREFERENCES_FILE = "preferences.ini";

    explicit QtPlatform(QtPlatformOptions options);
    ~QtPlatform();
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    Platform Bundle() const;
    // What may wait until the game is on screen: the network information backend and the
    // media module (sound, camera). The app calls it after its first frame; until then reachability comes from
    // the interface scan, and a sound or the camera loads the module on the spot.
    void StartDeferred();
    const QtPlatformOptions& Options() const { return _options; }

    QtDevice& Device() { return *_device; }
    QtReachability& Reachability() { return *_reachability; }
    QtHaptics& Haptics() { return *_haptics; }
    QtPush& Push() { return *_push; }
    QtMediaPicker& Picker() { return *_picker; }
    QtShare& Share() { return *_share; }
    QtPermissions& Permissions() { return *_permissions; }

    // Addresses handed to the opener under automation, oldest first.
    const std::vector<std::string>& OpenedUrls() const { return *_opened; }

private:
    QtPlatformOptions _options;
    std::shared_ptr<std::vector<std::string>> _opened;
    std::unique_ptr<QtMediaModule> _media; // before what it makes: they go first
    std::unique_ptr<ICameraBackend> _camera;
    bool _cameraTried = false;
    std::unique_ptr<QtDevice> _device;
    std::unique_ptr<QtPreferences> _preferences;
    std::unique_ptr<QtReachability> _reachability;
    std::unique_ptr<QtHttp> _http;
    std::unique_ptr<QtImages> _images;
    std::unique_ptr<QtLocalization> _localization;
    std::unique_ptr<QtModuleSound> _sound;
    std::unique_ptr<QtHaptics> _haptics;
    std::unique_ptr<QtShare> _share;
    std::unique_ptr<QtPermissions> _permissions;
    std::unique_ptr<QtMediaPicker> _picker;
    std::unique_ptr<QtPush> _push;
    std::unique_ptr<QtAnalytics> _analytics;
    std::unique_ptr<QtReview> _review;
    std::unique_ptr<QtStorePage> _store;
    std::unique_ptr<QtOnlineServices> _services;
};

std::unique_ptr<QtPlatform> MakeQtPlatform(QtPlatformOptions options);

// The assets folder as QtPlatform resolves it.
std::string ResolveAssetsDir(const std::string& given);

} // namespace platform
