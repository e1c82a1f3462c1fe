// Renders the PIN screen and the lobby in one state to a PNG, headless, on the Qt platform with
// the real translations, so each state can be looked at. The game's own options (--screen,
// --safe-area, --lang, --profile) pass through. Environment:
//   WHOVOTE_SHOT_OUT    the PNG to write
//   WHOVOTE_SHOT_SCENE  pin-join | pin-typed | pin-wrong | pin-host-loader | pin-host-reveal |
//                       lobby-host | lobby-host-ready | lobby-join | lobby-full | lobby-kick |
//                       lobby-new-host
//   WHOVOTE_SHOT_NAME   the own player's name (default "Ada")
//   WHOVOTE_SHOT_AT     seconds to let the scene run before the picture (default per scene)
#include "app/App.h"
#include "app/CommandLine.h"
#include "app/core/PreferenceHelper.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
#include "engine/Engine.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/ports/IPopups.h"

#include <QGuiApplication>
#include <cstdio>
#include <string>

void RegisterRoomViews();

namespace {

const char* const OTHER_NAMES[] = {"Bo",          "Chiara Benedetti-Müller", "Dev 🎸🔥",  "Emeka",  "Fumiko",
                                   "Gustav",      "Hana ✨",                  "Ilse",      "Jonas",  "Kiri",
                                   "Lars-Erik B."};

void AddOthers(App& app, int count) {
    for (int i = 0; i < count && i < int(std::size(OTHER_NAMES)); ++i)
        SocketHandlerManager::OnPlayerJoin.Invoke("p" + std::to_string(i), OTHER_NAMES[i], "");
    (void)app;
}

} // namespace

int main(int argc, char** argv) {
    if (!CommandLine::PrepareEnvironment(argc, argv)) return 1;
    QGuiApplication qtApp(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("whovote"));

    const QString out = qEnvironmentVariable("WHOVOTE_SHOT_OUT");
    const QString scene = qEnvironmentVariable("WHOVOTE_SHOT_SCENE", QStringLiteral("pin-join"));
    const std::string name = qEnvironmentVariable("WHOVOTE_SHOT_NAME", QStringLiteral("Ada")).toStdString();
    if (out.isEmpty()) {
        std::fprintf(stderr, "room_screens: set WHOVOTE_SHOT_OUT\n");
        return 2;
    }
    CommandLine commandLine;
    QStringList arguments = QGuiApplication::arguments();
    if (!arguments.contains(QStringLiteral("--headless"))) arguments << QStringLiteral("--headless");
    auto options = commandLine.Parse(arguments);
    if (!options) return 2;

    RegisterRoomViews();
    App app(*options);
    app.Boot();
    ViewManager& views = app.GetViewManager();
    DataManager& data = app.GetDataManager();
    engine::Engine& engine = app.GetEngine();
    const std::string me = data.GetCurrentPlayerID();
    auto enter = [&] {
        views.ShowEnterPlayerView();
        data.AddPlayer(me, name, "");
    };
    auto host = [&] {
        enter();
        app.GetGameManager().SetMinPlayers(3);
        data.SetHostID(me);
    };

    double at = 2.0;
    if (scene.startsWith(QStringLiteral("pin-join")) || scene == QStringLiteral("pin-typed") ||
        scene == QStringLiteral("pin-wrong")) {
        enter();
        views.ShowJoinGameView(std::nullopt);
        engine.Advance(2.0);
        if (scene != QStringLiteral("pin-join")) engine.Input().TypeText(QStringLiteral("k7q"));
        if (scene == QStringLiteral("pin-wrong")) {
            engine.Input().TypeText(QStringLiteral("2zd"));
            SocketHandlerManager::OnRoomNotFound.Invoke();
            at = 0.4;
        } else {
            at = 0.3;
        }
    } else if (scene.startsWith(QStringLiteral("pin-host"))) {
        host();
        views.ShowJoinGameView(std::string("K7Q2ZD"));
        at = scene == QStringLiteral("pin-host-loader") ? 1.6 : 2.2;
    } else if (scene.startsWith(QStringLiteral("lobby"))) {
        const bool isHost = scene != QStringLiteral("lobby-join") && scene != QStringLiteral("lobby-new-host");
        if (isHost) host();
        else {
            enter();
            data.SetHostID("p0");
        }
        app.GetGameManager().SetMinPlayers(4);
        data.SetRoomPin("K7Q2ZD");
        PreferenceHelper::GetInstance().SetGamePin("K7Q2ZD");
        views.ShowLobbyView();
        engine.Advance(1.0);
        const int others = scene == QStringLiteral("lobby-full") ? 11 : scene == QStringLiteral("lobby-host-ready") ? 4 : 2;
        AddOthers(app, others);
        at = 1.5;
        if (scene == QStringLiteral("lobby-kick")) {
            // The host's right click (a long press on a phone) on the second player's pill.
            engine.Advance(1.0);
            engine.Input().SecondaryClick(engine.ScreenPointOf(engine.Find(u"LobbyView/PlayerPill3")));
            at = 0.6;
        } else if (scene == QStringLiteral("lobby-new-host")) {
            engine.Advance(1.0);
            app.GetPopups().ShowHostChanged(OTHER_NAMES[1]);
            at = 0.6;
        }
    } else {
        std::fprintf(stderr, "room_screens: no scene \"%s\"\n", qPrintable(scene));
        return 2;
    }
    if (qEnvironmentVariableIsSet("WHOVOTE_SHOT_AT")) at = qEnvironmentVariable("WHOVOTE_SHOT_AT").toDouble();
    return app.SaveScreenshot(out, at) ? 0 : 1;
}
