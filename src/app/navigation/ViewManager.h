#pragma once

#include "app/navigation/LazyView.h"
#include "engine/core/Behaviour.h"
#include "state/ports/INavigation.h"

#include <QString>
#include <optional>
#include <string>

namespace engine { class Element; }
namespace platform { class IDevice; }
class DataManager;
class IJoinGameView;
class ILanguageSelector;

// Decides which full-screen view is visible. A view is the root element of a screen; showing
// activates it (its behaviours run OnEnable: set-up, entry animation, subscriptions) and hiding
// deactivates it (OnDisable: clean-up, routines stopped). Exactly one main view is current; the
// PIN screen and the language selector are overlays handled apart.
//
// "Switch to" a view: hide the current one if there is one, show the target, make it current.
// Switching to the current view hides and re-shows it, so its set-up runs again.
class ViewManager : public engine::Behaviour, public INavigation {
public:
    static constexpr const char* TAG = "[ViewManager]";
    static ViewManager* Instance;

    // The view roots, set once by the App (the scene, in the game's words). A screen that is
    // not written yet is a placeholder with the same root name. A root may be built only when
    // first used (LazyView): showing a view builds it; hiding all leaves unbuilt views unbuilt.
    struct Views {
        engine::Element* mainCanvas = nullptr;
        LazyView splashView;
        LazyView enterPlayerView;
        LazyView joinGameView;
        IJoinGameView* joinGame = nullptr; // the behaviour on joinGameView
        LazyView lobbyView;
        LazyView levelSelectorView;
        LazyView themeSelectorView;
        LazyView ceremonyView;
        LazyView gameOverView;
        LazyView languageSelectorPopupView;
        ILanguageSelector* languageSelector = nullptr; // the behaviour on languageSelectorPopupView
        LazyView anonymousMode;
        LazyView exposedGameMode;
        LazyView battleGameMode;
    };

    struct Services {
        platform::IDevice* device = nullptr; // keep-awake switch
        DataManager* data = nullptr;         // none: DataManager::Instance
    };

    ViewManager() = default;
    ~ViewManager() override;

    void SetViews(const Views& views) { _views = views; }
    const Views& GetViews() const { return _views; }
    void SetServices(const Services& services) { _services = services; }

    // ---- INavigation ----------------------------------------------------------------------
    void ShowSplashView() override;
    // Clears the roster and avatar images, hides the PIN screen, switches to player entry.
    void ShowEnterPlayerView() override;
    // With a PIN: host mode, the PIN stored as the room PIN and handed to the PIN screen.
    // Without: joining mode. Either way the PIN screen shows over the current view, which
    // stays current.
    void ShowJoinGameView(const std::optional<std::string>& roomPin) override;
    // Hides the PIN screen, switches to the lobby.
    void ShowLobbyView() override;
    void ShowLevelSelectorView() override;
    void ShowThemeSelectorView() override;
    void ShowAnonymousMode() override;
    void ShowExposedMode() override;
    void ShowBattleMode() override;
    void ShowCeremonyView() override;
    void ShowGameOverView() override;

    // Hides every main view; the PIN screen, the language selector and the current view
    // reference are left alone.
    void HideAllView();
    // animate: the selector appears with its slide-in whatever value is; otherwise it is
    // shown or hidden at once.
    void LanguageSelectorVisible(bool value, bool animate);
    void LanguageSelectorInteractable(bool value);

    // ---- Reading the state (tests, automation) ---------------------------------------------
    engine::Element* CurrentView() const { return _currentView; }
    // The root name of the current view ("LobbyView"), empty when there is none.
    QString CurrentViewName() const;
    bool IsJoinGameViewVisible() const;
    // Whether the initial hide-all / splash has run (the first frame after every start).
    bool HasShownInitialView() const { return _initialShown; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    // Only the first frame shows the start-up screen.
    double NextFrameIn() const override;
    void OnDestroy() override;

private:
    void SwitchTo(engine::Element* target, const char* operation);
    void HideJoinGameView();
    DataManager* Data() const;

    Views _views;
    Services _services;
    engine::Element* _currentView = nullptr;
    bool _initialShown = false;
};
