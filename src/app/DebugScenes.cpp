/*
 * Turns the names given to --show and --popup into calls on the app's view manager, its common
 * popups and its network checker. The name lists serve the IsKnown checks, while Show and Raise
 * match the names again in their own if-chains, so a new name needs both a list entry and a
 * branch. Both report an unmatched name on standard error and answer false without showing
 * anything. Names are compared exactly, upper and lower case included.
 */
#include "app/DebugScenes.h"

#include "app/App.h"
#include "app/navigation/ViewManager.h"
#include "app/popups/CommonView.h"
#include "app/popups/NetworkChecker.h"

#include <cstdio>

namespace DebugScenes {

namespace {
// What follows the colon is the PIN to show, so "JoinGameView:ABC123" opens the join screen with
// ABC123.
const QString PIN_VIEW_PREFIX = QStringLiteral("JoinGameView:");
// The lengths a player may meet: the longest English error explanation the game shows.
const char* EXTRA_TEXT = "\n(HTTP 503: the server is restarting, try again in a minute)";
} // namespace

// "JoinGameView:PIN" stands here for a whole family of names: IsKnownView accepts other PINs
// through the prefix, without looking them up in this list.
QStringList ViewNames() {
    return {QStringLiteral("SplashView"),        QStringLiteral("EnterPlayerView"),  QStringLiteral("JoinGameView"),
            QStringLiteral("JoinGameView:PIN"),  QStringLiteral("LobbyView"),        QStringLiteral("LevelSelectorView"),
            QStringLiteral("ThemeSelectorView"), QStringLiteral("AnonymousGameMode"), QStringLiteral("ExposedGameMode"),
            QStringLiteral("BattleGameMode"),    QStringLiteral("CeremonyView"),     QStringLiteral("GameOverView")};
}

QStringList PopupNames() {
    return {QStringLiteral("info"),   QStringLiteral("info-two"),      QStringLiteral("info-extra"), QStringLiteral("info-seat"),
            QStringLiteral("common"), QStringLiteral("common-button"), QStringLiteral("loader"),
            QStringLiteral("result-arrived"), QStringLiteral("no-internet"), QStringLiteral("no-internet-leave")};
}

bool IsKnownView(const QString& name) {
    // A prefixed name is judged by length alone: 1 to 16 characters must follow the 13 of the
    // prefix. "JoinGameView:" by itself is refused, and so is a name of 30 characters, while one
    // of 29 passes.
    if (name.startsWith(PIN_VIEW_PREFIX)) return name.size() > PIN_VIEW_PREFIX.size() && name.size() <= PIN_VIEW_PREFIX.size() + 16;
    return ViewNames().contains(name);
}

bool IsKnownPopup(const QString& name) { return PopupNames().contains(name); }

// The prefix is tested first because the comparisons below are with whole names and would miss a
// name that carries a PIN.
bool Show(App& app, const QString& view) {
    ViewManager& views = app.GetViewManager();
    if (view.startsWith(PIN_VIEW_PREFIX)) {
        views.ShowEnterPlayerView();
        const QString pin = view.mid(PIN_VIEW_PREFIX.size());
        // The literal word PIN, as the name list spells it, is swapped for a sample code; other
        // text goes to the view as typed.
        views.ShowJoinGameView(pin == QStringLiteral("PIN") ? std::string("K7Q2ZD") : pin.toStdString());
        return true;
    }
    if (view == QStringLiteral("SplashView")) views.ShowSplashView();
    else if (view == QStringLiteral("EnterPlayerView")) views.ShowEnterPlayerView();
    else if (view == QStringLiteral("JoinGameView")) {
        // Both join variants put the player view up first and then the join view. Here nullopt
        // says that there is no PIN, unlike the branch above.
        views.ShowEnterPlayerView();
        views.ShowJoinGameView(std::nullopt);
    } else if (view == QStringLiteral("LobbyView")) views.ShowLobbyView();
    else if (view == QStringLiteral("LevelSelectorView")) views.ShowLevelSelectorView();
    else if (view == QStringLiteral("ThemeSelectorView")) views.ShowThemeSelectorView();
    else if (view == QStringLiteral("AnonymousGameMode")) views.ShowAnonymousMode();
    else if (view == QStringLiteral("ExposedGameMode")) views.ShowExposedMode();
    else if (view == QStringLiteral("BattleGameMode")) views.ShowBattleMode();
    else if (view == QStringLiteral("CeremonyView")) views.ShowCeremonyView();
    else if (view == QStringLiteral("GameOverView")) views.ShowGameOverView();
    else {
        std::fprintf(stderr, "whovote: --show: no view \"%s\"\n", qPrintable(view));
        return false;
    }
    return true;
}

bool Raise(App& app, const QString& popup) {
    CommonView& common = app.GetCommonView();
    // The capture refers to the app's CommonView itself, not to something local to Raise, so the
    // popup may run the callback after Raise has returned.
    auto hide = [&common] { common.HideInfoPopup(); };
    if (popup == QStringLiteral("info")) common.ShowInfoPopup("NoInternet", "Close");
    else if (popup == QStringLiteral("info-two")) common.ShowInfoPopup("Do you want to exit", "Yes", hide, std::string("No"), hide);
    else if (popup == QStringLiteral("info-extra"))
        common.ShowInfoPopup("Something went wrong!", "Retry", hide, std::nullopt, nullptr, std::string(EXTRA_TEXT));
    else if (popup == QStringLiteral("info-seat")) common.ShowInfoPopup("SEAT_TAKEN", "Close");
    else if (popup == QStringLiteral("common")) common.ShowCommonPopup("Please Enter a Name", "Player name must not be empty");
    else if (popup == QStringLiteral("common-button"))
        common.ShowCommonPopup("Need Camera Permission", "Redirecting to App Settings", std::string("Open Settings"),
                               [&common] { common.HideCommonPopup(); });
    else if (popup == QStringLiteral("loader")) common.ShowLoader();
    else if (popup == QStringLiteral("result-arrived")) common.ShowResultArrived();
    else if (popup == QStringLiteral("no-internet")) app.GetNetworkChecker().ShowNoInternetPopup();
    else if (popup == QStringLiteral("no-internet-leave")) {
        // This differs from "no-internet" by one more step: the popup is raised first, then the
        // offer to leave is made on the same checker.
        app.GetNetworkChecker().ShowNoInternetPopup();
        app.GetNetworkChecker().OfferLeave();
    }
    else {
        std::fprintf(stderr, "whovote: --popup: no popup \"%s\"\n", qPrintable(popup));
        return false;
    }
    return true;
}

} // namespace DebugScenes
