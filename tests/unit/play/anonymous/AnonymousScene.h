/*
 * Stages the anonymous screen without a server. Build creates the App and hands it the recording
 * socket, Seat fills the roster, Ask stores a question and opens the view, and VoteReported and
 * Result push data through the static socket events. The steps go in that order, because what
 * follows Build dereferences the App and the ids come from Seat. Time is moved by hand through
 * Advance, so the outcome depends on the steps and not on the machine's speed.
 */
#pragma once

// A whole App on the fake platform with the anonymous screen registered, a hand-ticked clock and
// a socket that records what the game sends: the room, the question, the votes and the result
// are put in as the socket connection would.

#include "app/App.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/core/Screen.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "net/protocol/SocketModels.h"
#include "platform/fakes/FakePlatform.h"
#include "play/anonymous/AnonymousGameMode.h"
#include "play/anonymous/PlayerVoteSystemAnonymous.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/ports/ISocketEmitter.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

void RegisterAnonymousViews();

namespace anontest {

struct Sent {
    EmitType event;
    std::optional<nlohmann::ordered_json> payload;
};

class RecordingSocket final : public ISocketEmitter {
public:
    // Keeps the call instead of sending it, so a test can read back the events in the order the
    // game emitted them.
    void EmitDataOnRoot(EmitType eventName, const std::optional<nlohmann::ordered_json>& requestParams) override {
        sent.push_back({eventName, requestParams});
    }
    int Count(EmitType type) const {
        int n = 0;
        for (const Sent& s : sent) n += s.event == type ? 1 : 0;
        return n;
    }
    std::vector<Sent> sent;
};

// Loads a translation table of assets/translations into the fake localization.
inline void LoadTranslations(platform::FakeLocalization& localization, const std::string& code) {
    // An unset variable gives an empty folder, so the path becomes /translations/en.json. A file
    // that won't open leaves the language without a table and raises no error.
    const QByteArray dir = qgetenv("WHOVOTE_ASSETS_DIR");
    QFile file(QString::fromUtf8(dir) + QStringLiteral("/translations/") + QString::fromStdString(code) +
               QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) return;
    // With exceptions switched off, malformed text yields a discarded value, which the object
    // check below turns away.
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object()) return;
    std::map<std::string, std::string> table;
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it->is_string()) table[it.key()] = it->get<std::string>();
    localization.SetTable(code, std::move(table));
}

class AnonymousScene {
public:
    AnonymousScene() { RegisterAnonymousViews(); }
    // The App goes first, while the fake platform and the socket it points to still exist. The
    // registry, the screen state and the reconnection time are global and would otherwise carry
    // over into the next scene of the same process.
    ~AnonymousScene() {
        app.reset();
        ViewRegistry::Clear();
        engine::Screen::Reset();
        DataManager::reconnectionTime = DataManager::RECONNECTION_TIME_NONE;
    }

    void Build(CommandLineOptions options = {}) {
        options.headless = true;
        for (const char* code : {"en", "de", "fi"}) LoadTranslations(fake.localization, code);
        AppEnvironment env;
        env.platform = fake.Bundle();
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
        GameManager::Services services;
        // These are plain pointers to members of this scene and of the App, so nothing changes
        // owner here.
        services.reachability = &fake.reachability;
        services.popups = &app->GetPopups();
        services.socket = &socket;
        services.navigation = &app->GetViewManager();
        app->GetGameManager().SetServices(services);
        app->GetGameManager().SetTimeLimitPerQuestion(20);
    }

    DataManager& Data() { return app->GetDataManager(); }
    engine::Engine& Engine() { return app->GetEngine(); }
    void Advance(double seconds) { Engine().Advance(seconds); }
    std::int64_t NowMs() { return Engine().NowUtc().toMSecsSinceEpoch(); }
    AnonymousGameMode* View() {
        engine::Element* root = Engine().Find(u"AnonymousGameMode");
        return root ? root->GetComponent<AnonymousGameMode>() : nullptr;
    }
    // Ids follow the roster index while default names count from one: index 1 is player_1 but is
    // shown as Player 2. Index 0 is empty until Seat has run.
    std::string Id(int i) const { return i == 0 ? own : "player_" + std::to_string(i); }

    // The own player first, then the others; names as given (or "Player i").
    void Seat(int count, std::vector<std::string> names = {}) {
        own = Data().GetCurrentPlayerID();
        for (int i = 0; i < count; ++i) {
            const std::string name = i < int(names.size()) ? names[i] : "Player " + std::to_string(i + 1);
            Data().AddPlayer(Id(i), name, "");
        }
    }
    // someone_else is not an id that Seat hands out, so with false no seated player is the host.
    void MakeHost(bool host) { Data().SetHostID(host ? own : std::string("someone_else")); }

    // "question" of type 1 as the socket connection takes it; `startedAgo` seconds before now.
    void Ask(int queNo, int total, const std::string& text, double startedAgo = 0) {
        Data().SetTotalQuestions(total);
        // The start time travels as a decimal string of epoch milliseconds: startedAgo 6 gives now
        // minus 6000.
        Data().SetQuestionData(queNo, text, std::to_string(NowMs() - std::int64_t(startedAgo * 1000)), {});
        DataManager::reconnectionTime = DataManager::RECONNECTION_TIME_NONE;
        app->GetViewManager().ShowAnonymousMode();
    }
    void VoteReported(int voter, int candidate) { SocketHandlerManager::OnVoteCasted.Invoke(Id(voter), Id(candidate)); }

    // "result": counts per roster player in roster order.
    void Result(const std::vector<int>& counts, std::vector<std::string> names = {}) {
        std::vector<SocketModels::Users> users;
        int total = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            SocketModels::Users u;
            u.id = Id(int(i));
            u.name = i < names.size() ? names[i] : "Player " + std::to_string(i + 1);
            u.voteCount = counts[i];
            total += counts[i];
            users.push_back(u);
        }
        // The event below carries no arguments, so the tally has to be in the data store before it
        // fires.
        Data().SetResultData("", total, users);
        SocketHandlerManager::OnResultArrival.Invoke();
    }

    // Presses the vote button of roster player i's pill.
    void PressPill(int i) {
        // Needs the screen to be open and i to be a seated player, as neither is checked here.
        engine::Element* container = View()->playerVoteSystem->listPlayerProfileContainer[size_t(i)];
        container->GetComponent<engine::Button>()->Press();
    }

    platform::FakePlatform fake;
    RecordingSocket socket;
    std::unique_ptr<App> app;
    std::string own;
};

} // namespace anontest
