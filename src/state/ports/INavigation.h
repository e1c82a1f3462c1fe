#pragma once

#include <optional>
#include <string>

// The navigation operations the game state and the socket dispatcher ask for. ViewManager
// implements it; the state layer sees only this, so it never links the screens.
class INavigation {
public:
    virtual ~INavigation() = default;
    virtual void ShowSplashView() = 0;
    virtual void ShowEnterPlayerView() = 0;
    virtual void ShowJoinGameView(const std::optional<std::string>& roomPin) = 0;
    virtual void ShowLobbyView() = 0;
    virtual void ShowLevelSelectorView() = 0;
    virtual void ShowThemeSelectorView() = 0;
    virtual void ShowAnonymousMode() = 0;
    virtual void ShowExposedMode() = 0;
    virtual void ShowBattleMode() = 0;
    virtual void ShowCeremonyView() = 0;
    virtual void ShowGameOverView() = 0;
};
