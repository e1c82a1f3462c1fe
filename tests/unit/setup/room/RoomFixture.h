/*
 * Lets a test drive the whole app in process, without a window, a real socket or a real clock.
 * SetUp fills the fakes but leaves app null, so a test can still change them before it calls
 * Build, which boots the app and seats the own player. The helpers below Build dereference app and
 * need that call first. From then on time moves through Advance, input goes in through Type and
 * Click, and results are read from the element tree, the data store or emitter.sent. TearDown
 * destroys the app before it clears the static registry and screen state that the next test will
 * share.
 */
#pragma once

// A whole App on the fake platform with the room views registered, a hand-ticked clock, and the
// game controller's sends recorded instead of going to a socket.

#include "QtTestApp.h"
#include "app/App.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
#include "app/popups/CommonView.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "platform/fakes/FakePlatform.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/ports/ISocketEmitter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

void RegisterRoomViews();

// What the game controller let through to the socket: "joinBattle {...}".
class RecordingEmitter : public ISocketEmitter {
public:
    void EmitDataOnRoot(EmitType eventName, const std::optional<nlohmann::ordered_json>& params) override {
        // The JSON is dumped compactly after one space; an event without params is recorded as its
        // bare name, with no trailing space.
        sent.push_back(std::string(ToEventName(eventName)) + (params ? " " + params->dump() : ""));
    }
    std::vector<std::string> sent;
};

class RoomFixture : public ::testing::Test {
protected:
    static constexpr const char* OWN_NAME = "Ada";
    static constexpr const char* OWN_URL = "https://pics.example/ada.png";

    void SetUp() override {
        testsupport::EnsureQtApp();
        ViewRegistry::Clear();
        RegisterRoomViews();
        fake.localization.SetTable("en", {{"MIN_PLAYERS", "You need at least {[MinPlayer]} players"},
                                          {"NoInternet", "No internet"},
                                          {"Close", "Close"},
                                          {"Do you want to exit", "Leave?"},
                                          {"Yes", "Yes"},
                                          {"No", "No"},
                                          {"KICK_CONFIRM", "Remove {[PlayerName]}?"}});
        fake.localization.SetTable("de", {{"MIN_PLAYERS", "Mindestens {[MinPlayer]} Spieler"}});
        fake.preferences.SetString("PREF_LANG_APP", "en");
        fake.reachability.SetReachable(true);
    }
    void TearDown() override {
        app.reset();
        ViewRegistry::Clear();
        engine::Screen::Reset();
    }

    void Build() {
        CommandLineOptions options;
        options.headless = true;
        AppEnvironment env;
        env.platform = fake.Bundle();
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        env.environment = std::map<std::string, std::string>{};
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
        // Set after Boot, since popups and navigation come from the app itself; the other two
        // pointers lead into the fixture's own members.
        GameManager::Services game;
        game.reachability = &fake.reachability;
        game.popups = &app->GetPopups();
        game.socket = &emitter;
        game.navigation = &app->GetViewManager();
        app->GetGameManager().SetServices(game);
        // The player tapped Create or Join: the own entry is the first in the roster.
        Data().AddPlayer(Me(), OWN_NAME, OWN_URL);
    }

    void Advance(double seconds) { app->GetEngine().Advance(seconds); }
    ViewManager& Views() { return app->GetViewManager(); }
    DataManager& Data() { return app->GetDataManager(); }
    GameManager& Game() { return app->GetGameManager(); }
    std::string Me() { return Data().GetCurrentPlayerID(); }
    engine::Element* Find(const char* path) { return app->GetEngine().Find(QString::fromUtf8(path)); }
    template <class T>
    T* Get(const char* path) {
        engine::Element* e = Find(path);
        // An unknown path gives nullptr, so a test can assert on the result before using it.
        return e ? e->GetComponent<T>() : nullptr;
    }
    void Type(const QString& text) { app->GetEngine().Input().TypeText(text); }
    // The path must name an existing element, since the result of Find goes on unchecked.
    void Click(const char* path) { app->GetEngine().Input().Click(app->GetEngine().ScreenPointOf(Find(path))); }

    platform::FakePlatform fake; // outlives the App, which borrows its services
    RecordingEmitter emitter;
    // Declared last, so it is destroyed before fake and emitter, which it points into, even if
    // TearDown has not reset it.
    std::unique_ptr<App> app;
};
