#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"

#include <functional>
#include <string>

namespace engine { class Element; }
namespace platform {
class IDevice;
class ILocalization;
class IPush;
class IReachability;
class IStorePage;
} // namespace platform
class GameManager;
class ILanguageSelector;
class INavigation;
class IPopups;

// The first screen. While it is visible it runs the start-up sequence: wait for internet, make
// sure the push service is ready, fetch the push token, register the device, check that this
// app version may still be used, then open the player-entry screen. Every failure on the way
// ends in a popup whose way forward is a retry of the failed step; the app leaves this screen
// only once the server accepted the registration and the version (or the player closed an
// optional update).
class SplashView : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[Initialization In Process]  => ";
    // Waits of the start-up routine, in real time.
    static constexpr double NETWORK_WAIT_SECONDS = 1.0;
    static constexpr double PUSH_WAIT_SECONDS = 1.0;

    static inline SplashView* Instance = nullptr;

    struct Services {
        platform::IDevice* device = nullptr;
        platform::IReachability* reachability = nullptr;
        platform::IPush* push = nullptr;
        platform::IStorePage* store = nullptr;
        platform::ILocalization* localization = nullptr;
        IPopups* popups = nullptr;
        INavigation* navigation = nullptr;
        ILanguageSelector* languageSelector = nullptr;
        GameManager* game = nullptr; // none: GameManager::Instance
        std::string androidStoreUrl;
        std::string iosStoreUrl;
        // Whether the push service is ready; none: PushNotificationManager::IsPushInitialized.
        std::function<bool()> isPushInitialized;
    };

    // Builds the screen under `canvas` in a root named "SplashView", hidden.
    static SplashView* Create(engine::Element* canvas);
    static SplashView* Create(engine::Element* canvas, const Services& services);
    ~SplashView() override;
    void SetServices(const Services& services) { _services = services; }
    const Services& GetServices() const { return _services; }

    // Stops the running start-up routine (if any) and starts a new run.
    void Init();
    // "Something went wrong!" with "Retry", which starts the whole sequence again.
    void ShowError();
    // Asks the push service for the token, then registers the device with it.
    void GetTokenAsync();
    void UpdateDeviceToServer(const std::string& token);
    void DoCheckVersion();
    void GoToNextScreen();
    // The app's store page: the Android listing on Android, the iOS listing everywhere else.
    void OpenStorePage();
    std::string StorePageUrl() const;

    // ---- State (tests, automation) -------------------------------------------------------------
    bool IsRoutineRunning() const { return _runningRoutine.IsRunning(); }
    engine::Element* DebugConsole() const { return inAppDebugConsole; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine StartupRoutine();
    void Build();
    void PlayEntryAnimation();
    void StopAnimations();
    bool IsInternetReachable() const;
    bool IsPushInitialized() const;
    // An info popup with one "Retry" button whose press hides the popup and runs `retry`.
    void ShowRetryPopup(const std::string& text, std::function<void()> retry);
    const char* NoAnswerText() const;
    GameManager* Game() const;

    Services _services;
    engine::RoutineHandle _runningRoutine;
    // Bumped when the sequence starts again or the screen is hidden: answers to requests of an
    // earlier run are then ignored.
    unsigned _generation = 0;
    bool _started = false;
    engine::SubscriptionList _subscriptions;

    engine::Element* imgBackground = nullptr;
    engine::Element* rectGlow = nullptr;
    engine::Element* rectLogo = nullptr;
    engine::Element* rectTextTitle = nullptr;
    engine::Element* txtLoading = nullptr;
    engine::Element* imgLoader = nullptr;
    engine::Element* txtVersion = nullptr;
    engine::Element* inAppDebugConsole = nullptr;
    std::vector<engine::Element*> _confetti;
};
