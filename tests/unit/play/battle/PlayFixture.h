/*
 * Gives play-screen tests a headless App whose time, platform and network are under their control.
 * SetUp prepares the shared registry and texts, Build creates the App, and Room and Question then
 * fill its store before a test shows a screen. Server results enter through Result, which stores
 * the tally and raises the event, while outgoing messages end up in the recording socket. Helpers
 * that reach the store or the engine need Build to have run first.
 */
#pragma once

// A whole App on the fake platform with the battle folder's screens registered, a hand-ticked
// clock, a room of players in the store and a socket that records what the screens send.

#include "QtTestApp.h"
#include "app/App.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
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

void RegisterBattleViews();

namespace battletest {

struct SentEvent {
    // Copied from the emit call, so it can be inspected after the sender has gone.
    EmitType type;
    std::optional<nlohmann::ordered_json> payload;
};

class RecordingEmitter final : public ISocketEmitter {
public:
    // Only records the call, so no message leaves the process and no reply comes back; tests raise
    // the replies themselves.
    void EmitDataOnRoot(EmitType eventName, const std::optional<nlohmann::ordered_json>& params) override {
        sent.push_back({eventName, params});
    }
    // Returns copies in the order of sending, so the size tells how often an event went out.
    std::vector<SentEvent> Of(EmitType type) const {
        std::vector<SentEvent> out;
        for (const auto& e : sent)
            if (e.type == type) out.push_back(e);
        return out;
    }
    std::vector<SentEvent> sent;
};

class PlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        // The registry is static and shared by all tests in the process, so it's emptied before
        // the battle views are registered.
        ViewRegistry::Clear();
        RegisterBattleViews();
        // Short fixed texts that keep the placeholders, so tests can compare whole sentences
        // without depending on the real translations.
        fake.localization.SetTable("en", {
            {"PERCENTAGE_VOTE", "Tie! You got {[percentVote]}%."},
            {"PERCENTAGE_VOTES_WINNER", "{[maxVotedPlayer.name]} got {[percentVote]}%!"},
            {"PERCENTAGE_VOTES_WINNER_SELF", "You got {[percentVote]}%!"},
            {"YOUR_VOTES", "Votes for you: {[selfVotes]}"},
            {"ZERO_VOTES", "Nobody voted"},
            {"2 Random players are picked", "{[BATTLEPLAYER1]} and {[BATTLEPLAYER2]} were picked!"},
        });
    }
    // The App goes first, while the registry and screen settings it ran with are still in place.
    // The rest is static state that would otherwise leak into the next test.
    void TearDown() override {
        app.reset();
        ViewRegistry::Clear();
        DataManager::reconnectionTime = DataManager::RECONNECTION_TIME_NONE;
        engine::Screen::Reset();
    }

    void Build() {
        CommandLineOptions options;
        options.headless = true;
        AppEnvironment env;
        env.platform = fake.Bundle();
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
        // The popups and the navigation belong to the App, so the services can be filled in only
        // once it exists.
        GameManager::Services game;
        game.reachability = &fake.reachability;
        game.popups = &app->GetPopups();
        game.socket = &socket;
        game.navigation = &app->GetViewManager();
        app->GetGameManager().SetServices(game);
        app->GetGameManager().SetTimeLimitPerQuestion(20);
    }

    DataManager& Data() { return app->GetDataManager(); }
    const std::string& Self() { return Data().GetCurrentPlayerID(); }
    // Reads the engine's clock and not the system's, so a question starts at the test's own
    // current time.
    std::string NowMs() { return std::to_string(app->GetEngine().NowUtc().toMSecsSinceEpoch()); }

    // The own player first, then "p1" … in roster order.
    void Room(int players, bool host = false) {
        Data().AddPlayer(Self(), "Me", "");
        // Room(4) gives the own player plus p1, p2 and p3. A guest room needs at least two
        // players, since p1 is then the host.
        for (int i = 1; i < players; ++i)
            Data().AddPlayer("p" + std::to_string(i), "Player " + std::to_string(i), "");
        Data().SetHostID(host ? Self() : std::string("p1"));
        Data().SetTotalQuestions(10);
    }
    void Question(int number, std::vector<std::string> battlePair = {}) {
        Data().SetQuestionData(number, "Who is the funniest?", NowMs(), battlePair);
    }
    // The server's tally: voters per candidate id.
    void Result(const std::vector<std::pair<std::string, std::vector<std::string>>>& votes) {
        std::vector<SocketModels::Users> users;
        int total = 0;
        for (const auto& [id, voters] : votes) {
            SocketModels::Users u;
            u.id = id;
            // An id that isn't in the room is kept, with the id itself standing in as the name.
            PlayerPtr p = Data().GetPlayerByID(id);
            u.name = p ? p->playerName : id;
            for (const auto& v : voters) u.votes.push_back({v, std::nullopt});
            // Counts come from the voter lists, so the total always matches them: three voters for
            // one player and one for another make 4.
            u.voteCount = int(voters.size());
            total += u.voteCount;
            users.push_back(u);
        }
        // The data has to be stored before the event, because the event carries no tally of its
        // own.
        Data().SetResultData("", total, users);
        SocketHandlerManager::OnResultArrival.Invoke();
    }

    void Advance(double seconds) { app->GetEngine().Advance(seconds); }
    engine::Element* Find(QStringView path) { return app->GetEngine().Find(path); }
    bool Visible(QStringView path) {
        engine::Element* e = Find(path);
        // A path that matches no element counts as hidden, so a false result doesn't prove that
        // the element exists.
        return e && e->ActiveInHierarchy();
    }

    platform::FakePlatform fake; // outlives the App, which borrows its services
    // Declared before the App and so destroyed after it, because the game services hold its
    // address.
    RecordingEmitter socket;
    std::unique_ptr<App> app;
};

} // namespace battletest
