/*
 * Creates the device-side services under one element, points the process-wide helpers at the
 * platform, and later hands two views and the App what they use. Install comes first and keeps its
 * result in a file-level pointer; Wire reads that pointer, so wiring earlier leaves the App
 * without analytics and logs a warning. Teardown goes through Unbind, which both OnDestroy and the
 * destructor call and which takes the platform pointers back out of the helpers.
 */
#include "app/splash/StartupServices.h"

#include "app/App.h"
#include "app/core/CustomLog.h"
#include "app/language/LanguageSelectorPopupView.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "app/splash/SplashView.h"
#include "device/AnalyticsTracker.h"
#include "device/Extensions.h"
#include "device/IARManager.h"
#include "device/PushNotificationManager.h"
#include "device/SafeAreaManager.h"
#include "device/ServicesInitializer.h"
#include "device/UtilFunctions.h"
#include "engine/core/Element.h"
#include "net/rest/ApiController.h"
#include "state/GameManager.h"

namespace {
StartupServices* g_installed = nullptr;
} // namespace

StartupServices* StartupServices::Install(engine::Element* managers, const platform::Platform& platform) {
    engine::Element* root = managers->AddChild(QStringLiteral("DeviceServices"));
    auto* services = root->AddComponent<StartupServices>();
    services->_platform = platform;

    // Without a device there is no safe-area component at all; the components below are added even
    // when their platform pointer is null.
    if (platform.device) root->AddChild(QStringLiteral("SafeAreaManager"))->AddComponent<SafeAreaManager>(platform.device);
    root->AddChild(QStringLiteral("PushNotificationManager"))->AddComponent<PushNotificationManager>(platform.push);
    root->AddChild(QStringLiteral("ServicesInitializer"))->AddComponent<ServicesInitializer>(platform.services);
    root->AddChild(QStringLiteral("UtilFunctions"))->AddComponent<UtilFunctions>(platform.haptics);
    services->_analytics = std::make_unique<AnalyticsTracker>(platform.analytics);
    services->_review = std::make_unique<IARManager>(platform.review);

    Extensions::Bind(platform.http, platform.images);
    ApiController::GetInstance().SetHttp(platform.http);
    LocalizedText::SetDefaultLocalization(platform.localization);
    // Set once the shared helpers hold this platform, so that Unbind leaves them alone for an
    // instance that never got this far.
    services->_bound = true;
    g_installed = services;
    return services;
}

void StartupServices::Wire(App& app) {
    const platform::Platform& platform = app.GetPlatform();
    if (g_installed) app.SetGameAnalytics(g_installed->Analytics());
    else CustomLog::LogWarning(TAG, "Wired before the device services were installed");

    ILanguageSelector* selector = app.GetViewManager().GetViews().languageSelector;
    // Each view is wired only if it exists; a null Instance skips its block and the other is still
    // served.
    if (LanguageSelectorPopupView* language = LanguageSelectorPopupView::Instance) {
        LanguageSelectorPopupView::Services s;
        s.localization = platform.localization;
        s.device = platform.device;
        s.push = platform.push;
        s.popups = &app.GetPopups();
        language->SetServices(s);
    }
    if (SplashView* splash = SplashView::Instance) {
        SplashView::Services s;
        s.device = platform.device;
        s.reachability = platform.reachability;
        s.push = platform.push;
        s.store = platform.store;
        s.localization = platform.localization;
        s.popups = &app.GetPopups();
        s.navigation = &app.GetViewManager();
        s.languageSelector = selector;
        s.game = &app.GetGameManager();
        s.androidStoreUrl = app.Settings().androidStoreUrl;
        s.iosStoreUrl = app.Settings().iosStoreUrl;
        // Replaces the whole set. isPushInitialized stays empty here, which selects
        // PushNotificationManager's own answer.
        splash->SetServices(s);
    }
}

StartupServices::~StartupServices() { Unbind(); }

void StartupServices::OnDestroy() { Unbind(); }

void StartupServices::Unbind() {
    // Compared first, so an older instance destroyed after a newer Install does not clear the
    // newer one's pointer.
    if (g_installed == this) g_installed = nullptr;
    // The first of the two teardown calls does the work; the flag turns the second into a no-op.
    if (!_bound) return;
    _bound = false;
    // The platform goes right after the App's components: nothing may reach it afterwards.
    Extensions::Bind(nullptr, nullptr);
    // REST client and text localization are cleared only while they still hold this run's
    // pointers, so bindings made since then stay.
    if (ApiController::GetInstance().Http() == _platform.http) ApiController::GetInstance().SetHttp(nullptr);
    if (LocalizedText::DefaultLocalization() == _platform.localization) LocalizedText::SetDefaultLocalization(nullptr);
}
