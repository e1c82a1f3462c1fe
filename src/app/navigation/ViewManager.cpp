/*
 * Keeps one main view active at a time by passing the main-view calls through SwitchTo, which
 * hides the current root and activates the next. The PIN screen is laid over that view and does
 * not become current. The first Update hides everything and shows the splash; later switches come
 * from callers. Handing a LazyView to SwitchTo converts it to an element pointer, which builds the
 * screen on first use, while hiding goes through IfBuilt and builds nothing.
 */
#include "app/navigation/ViewManager.h"

#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "app/navigation/IJoinGameView.h"
#include "app/navigation/ILanguageSelector.h"
#include "engine/core/Element.h"
#include "platform/IDevice.h"
#include "state/DataManager.h"

#include <limits>

ViewManager* ViewManager::Instance = nullptr;

ViewManager::~ViewManager() {
    // Another manager may have taken Instance over by now; clearing it only when it is still this
    // one keeps the newer one reachable.
    if (Instance == this) Instance = nullptr;
}

void ViewManager::Awake() { Instance = this; }

void ViewManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ViewManager::Start() {
    Instance = this;
    // A party game lies on the table between turns: the screen must not dim or sleep.
    if (_services.device) _services.device->SetKeepScreenOn(true);
    PreferenceHelper::GetInstance().SetVibrationAllowed(true);
}

// Zero asks for a frame at once, until the first Update has shown the splash; infinity then means
// no further frame is needed here.
double ViewManager::NextFrameIn() const { return _initialShown ? std::numeric_limits<double>::infinity() : 0.0; }

void ViewManager::Update() {
    // Every component starts before any Update of the same frame, so the first Update is
    // "right after all components have started".
    if (_initialShown) return;
    _initialShown = true;
    HideAllView();
    ShowSplashView();
    // HideAllView passes over the PIN screen, so it is hidden by its own call.
    HideJoinGameView();
}

// Looked up on each call, so a DataManager created after SetServices is still found; the result
// can be null, and callers check it.
DataManager* ViewManager::Data() const { return _services.data ? _services.data : DataManager::Instance; }

QString ViewManager::CurrentViewName() const { return _currentView ? _currentView->Name() : QString(); }

bool ViewManager::IsJoinGameViewVisible() const {
    const engine::Element* pin = _views.joinGameView.IfBuilt();
    return pin && pin->ActiveSelf();
}

void ViewManager::SwitchTo(engine::Element* target, const char* operation) {
    if (!target) {
        // A missing view must not leave the player on a blank screen: keep what is shown.
        CustomLog::LogError(TAG, std::string(operation) + ": no view registered; the screen stays");
        return;
    }
    // The old view is deactivated first, so its clean-up comes before the set-up of the next.
    // _currentView changes last: until activation returns, CurrentView() still gives the old one.
    if (_currentView) _currentView->SetActive(false);
    target->SetActive(true);
    _currentView = target;
    CustomLog::Log(TAG, std::string(operation) + " -> " + target->Name().toStdString());
}

void ViewManager::HideJoinGameView() {
    if (engine::Element* pin = _views.joinGameView.IfBuilt(); pin && pin->ActiveSelf()) pin->SetActive(false);
}

void ViewManager::ShowSplashView() { SwitchTo(_views.splashView, "ShowSplashView"); }

void ViewManager::ShowEnterPlayerView() {
    // Cleared before the switch, so the entry screen's set-up starts from an empty roster.
    if (DataManager* data = Data()) data->ClearPlayerList();
    HideJoinGameView();
    SwitchTo(_views.enterPlayerView, "ShowEnterPlayerView");
}

void ViewManager::ShowJoinGameView(const std::optional<std::string>& roomPin) {
    // Mode and PIN are set before the screen is activated because its set-up may read them:
    // PlaceholderJoinGameView chooses its texts in OnEnable.
    if (roomPin) {
        if (_views.joinGame) _views.joinGame->SetCreatePin(true);
        if (DataManager* data = Data()) data->SetRoomPin(*roomPin);
        if (_views.joinGame) _views.joinGame->SetGeneratedPin(*roomPin);
    } else if (_views.joinGame) {
        _views.joinGame->SetCreatePin(false);
    }
    engine::Element* pin = _views.joinGameView;
    if (!pin) {
        CustomLog::LogError(TAG, "ShowJoinGameView: no PIN screen registered");
        return;
    }
    pin->SetActive(true);
    CustomLog::Log(TAG, std::string("ShowJoinGameView -> JoinGameView over ") + CurrentViewName().toStdString());
}

void ViewManager::ShowLobbyView() {
    HideJoinGameView();
    SwitchTo(_views.lobbyView, "ShowLobbyView");
}

// These leave an open PIN screen as it is; player entry, the lobby and the first frame are what
// hide it.
void ViewManager::ShowLevelSelectorView() { SwitchTo(_views.levelSelectorView, "ShowLevelSelectorView"); }
void ViewManager::ShowThemeSelectorView() { SwitchTo(_views.themeSelectorView, "ShowThemeSelectorView"); }
void ViewManager::ShowAnonymousMode() { SwitchTo(_views.anonymousMode, "ShowAnonymousMode"); }
void ViewManager::ShowExposedMode() { SwitchTo(_views.exposedGameMode, "ShowExposedMode"); }
void ViewManager::ShowBattleMode() { SwitchTo(_views.battleGameMode, "ShowBattleMode"); }
void ViewManager::ShowCeremonyView() { SwitchTo(_views.ceremonyView, "ShowCeremonyView"); }
void ViewManager::ShowGameOverView() { SwitchTo(_views.gameOverView, "ShowGameOverView"); }

void ViewManager::HideAllView() {
    // A view not built yet is hidden already: it is built inactive.
    for (const LazyView* view :
         {&_views.splashView, &_views.enterPlayerView, &_views.lobbyView, &_views.levelSelectorView,
          &_views.themeSelectorView, &_views.anonymousMode, &_views.exposedGameMode, &_views.battleGameMode,
          &_views.ceremonyView, &_views.gameOverView})
        if (engine::Element* root = view->IfBuilt()) root->SetActive(false);
}

void ViewManager::LanguageSelectorVisible(bool value, bool animate) {
    if (!_views.languageSelector) return;
    if (animate) _views.languageSelector->AnimatedEnable();
    else _views.languageSelector->LanguageSelectorVisible(value);
}

void ViewManager::LanguageSelectorInteractable(bool value) {
    if (_views.languageSelector) _views.languageSelector->LanguageSelectorInteractable(value);
}
