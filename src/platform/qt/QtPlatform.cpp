/*
 * Builds the Qt services of one run, wires them together and lends them out as a bundle of plain
 * pointers. The constructor follows their dependencies: the device supplies folders to later
 * services, permissions come before the picker and push, and the media module before the sounds.
 * Slow starts are left to StartDeferred, which should follow once the first frame is shown. The
 * services live as long as the platform object, so bundles must not be used after it.
 */
#include "platform/qt/QtPlatform.h"

#include "platform/qt/PlatformLog.h"
#include "platform/qt/QtAnalytics.h"
#include "platform/qt/QtDevice.h"
#include "platform/qt/QtHaptics.h"
#include "platform/qt/QtHttp.h"
#include "platform/qt/QtImages.h"
#include "platform/qt/QtLocalization.h"
#include "platform/qt/QtMediaPicker.h"
#include "platform/qt/QtPermissions.h"
#include "platform/qt/QtPreferences.h"
#include "platform/qt/QtPush.h"
#include "platform/qt/QtReachability.h"
#include "platform/qt/QtShare.h"
#include "platform/qt/QtMediaModule.h"
#include "platform/qt/QtStoreServices.h"

#include <QStandardPaths>

namespace platform {

// An explicit folder wins over the environment variable, and an empty variable counts as unset.
std::string ResolveAssetsDir(const std::string& given) {
    if (!given.empty()) return given;
    const QByteArray env = qgetenv("WHOVOTE_ASSETS_DIR");
    if (!env.isEmpty()) return env.toStdString();
    // The resources the game is built with (the same place engine::Assets falls back to).
    return ":/assets";
}

QtPlatform::QtPlatform(QtPlatformOptions options)
    : _options(std::move(options)), _opened(std::make_shared<std::vector<std::string>>()) {
    UrlOpener opener = _options.openUrl;
    // An opener given in the options is used even under automation, in which case nothing is
    // recorded in OpenedUrls.
    if (!opener) {
        if (_options.automation) {
            // Captures the shared list and not the platform, so the copies held by other services
            // keep the list alive themselves.
            opener = [opened = _opened](const QUrl& url) {
                // The query is left out of the log, while the recorded address keeps it.
                qCInfo(lcStore) << "automation: would open" << url.toDisplayString(QUrl::RemoveQuery);
                opened->push_back(url.toString().toStdString());
                return true;
            };
        } else {
            opener = DesktopUrlOpener();
        }
    }

    QtDevice::Options device;
    device.profile = _options.profile;
    device.dataRoot = _options.dataRoot;
    device.cacheRoot = _options.cacheRoot;
    device.configRoot = _options.configRoot;
    device.screenWidth = _options.screenWidth;
    device.screenHeight = _options.screenHeight;
    device.safeArea = _options.safeArea;
    device.keepAwakeHook = _options.keepAwakeHook;
    _device = std::make_unique<QtDevice>(device);

    _preferences = std::make_unique<QtPreferences>(_device->ConfigPath() + "/" + PREFERENCES_FILE);

    QtReachability::Options reach;
    reach.useSystemBackend = _options.useSystemNetworkInformation;
    // Puts off the system backend until StartDeferred starts it.
    reach.backendLater = true;
    _reachability = std::make_unique<QtReachability>(reach);
    // Tests whether an answer was set, not the answer itself, so an override of false is applied
    // too.
    if (_options.reachabilityOverride) _reachability->SetOverride(_options.reachabilityOverride);

    _http = std::make_unique<QtHttp>();
    _images = std::make_unique<QtImages>();
    const std::string assets = ResolveAssetsDir(_options.assetsDir);
    _localization = std::make_unique<QtLocalization>(assets + "/translations", _options.initialLanguage);
    // Making the module object loads nothing yet. The sounds keep a reference to it, so it has to
    // be made before them and destroyed after them.
    _media = std::make_unique<QtMediaModule>();
    _sound = std::make_unique<QtModuleSound>(*_media, assets + "/sounds");
    _haptics = std::make_unique<QtHaptics>(_options.hapticsHook);

    std::string pictures = _options.picturesDir;
    // Without a given folder the system's pictures folder is used, and if there is none, the
    // profile's data folder.
    if (pictures.empty()) pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
    if (pictures.empty()) pictures = _device->PersistentDataPath();
    _share = std::make_unique<QtShare>(pictures, opener);

    _permissions = std::make_unique<QtPermissions>();
    if (!_options.notificationsAllowed) _permissions->SetAnswer(PermissionKind::Notifications, Permission::Denied);

    QtMediaPicker::Options picker;
    // A borrowed pointer: the permissions are declared before the picker in the class, so they are
    // destroyed after it.
    picker.permissions = _permissions.get();
    picker.cacheFolder = _device->TemporaryCachePath();
    picker.settingsFolder = _device->ConfigPath();
    picker.opener = opener;
    picker.allowDialogs = !_options.automation;
    // The backend is made on the first request and kept by the platform, so the picker holds only
    // a borrowed pointer. Capturing `this` works because the platform cannot be copied or moved.
    picker.camera = [this]() -> ICameraBackend* {
        if (!_cameraTried) {
            // Set before the attempt, so after a failure later calls return null without asking
            // the module again.
            _cameraTried = true;
            if (auto create = reinterpret_cast<CreateCameraFunction>(_media->Resolve(MEDIA_MODULE_CAMERA_ENTRY)))
                _camera.reset(create());
        }
        return _camera.get();
    };
    _picker = std::make_unique<QtMediaPicker>(picker);

    _push = std::make_unique<QtPush>(_device->PersistentDataPath(), _permissions.get(), _options.pushEnabled);
    _analytics = std::make_unique<QtAnalytics>(_device->PersistentDataPath());
    _review = std::make_unique<QtReview>();
    _store = std::make_unique<QtStorePage>(opener);
    _services = std::make_unique<QtOnlineServices>();

    qCInfo(lcDevice) << "platform ready for profile" << QString::fromStdString(_options.profile) << "data in"
                     << QString::fromStdString(_device->PersistentDataPath());
}

// Defined here because the header only forward-declares the services, and unique_ptr needs their
// complete types to delete them.
QtPlatform::~QtPlatform() = default;

// Both steps are optional for correct answers: without Preload, the first sound or camera request
// loads the module itself and waits for it.
void QtPlatform::StartDeferred() {
    _reachability->StartSystemBackend();
    _media->Preload();
}

// Each call fills a new bundle with the same pointers, and ownership stays here.
Platform QtPlatform::Bundle() const {
    Platform p;
    p.preferences = _preferences.get();
    p.device = _device.get();
    p.reachability = _reachability.get();
    p.http = _http.get();
    p.images = _images.get();
    p.localization = _localization.get();
    p.sound = _sound.get();
    p.haptics = _haptics.get();
    p.share = _share.get();
    p.permissions = _permissions.get();
    p.picker = _picker.get();
    p.push = _push.get();
    p.analytics = _analytics.get();
    p.review = _review.get();
    p.store = _store.get();
    p.services = _services.get();
    return p;
}

std::unique_ptr<QtPlatform> MakeQtPlatform(QtPlatformOptions options) {
    return std::make_unique<QtPlatform>(std::move(options));
}

} // namespace platform
