// Renders the exposed and battle screens into PNGs for looking at them:
//   battle_screens OUT_DIR [WIDTHxHEIGHT] [L,T,R,B] [LANG] [PLAYERS]
// Each scene is a room of PLAYERS (5 unless given, 4 to 12) with a 20-character name, an emoji
// name and two-word names, stepped to a moment of the screen's life with the hand-ticked clock.

#include "PlayFixture.h"

#include "play/battle/BattleGameMode.h"
#include "play/battle/exposed/ExposedGameMode.h"
#include "play/battle/voting/Voters.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Every failure ends in an empty table: an unopened file, broken JSON or a root that isn't an
// object. The last argument of parse turns exceptions off, so bad input comes back as a discarded
// value that fails is_object instead of throwing.
std::map<std::string, std::string> LoadTable(const QString& code) {
    QFile file(QStringLiteral(WHOVOTE_SCREENS_ASSETS "/translations/%1.json").arg(code));
    std::map<std::string, std::string> table;
    if (!file.open(QIODevice::ReadOnly)) return table;
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object()) return table;
    for (const auto& [k, v] : json.items())
        if (v.is_string()) table[k] = v.get<std::string>();
    return table;
}

// Derives from the test fixture to reuse its fakes, socket and App helpers outside the gtest
// runner. Run therefore has to call SetUp and TearDown itself.
class Scenes : public battletest::PlayFixture {
public:
    // The gtest base class declares this pure virtual, so an empty body is needed before main can
    // create a Scenes object.
    void TestBody() override {}

    int Run(const QString& out, int w, int h, QMarginsF safe, const QString& lang, int players) {
        static const char* const NAMES[] = {"Me",   "Maximilian-Alexande", "Zoë 🎉🔥", "Joonas Virtanen", "Kim",
                                            "Sam",  "Lotta Järvinen",      "Ella",     "Mikko Korhonen",  "Noah",
                                            "Sofia Wilhelmina", "Ben"};
        // The lower bound keeps p3 in the room, because the battle scene casts a vote as p3; the
        // upper bound is the number of names. Asking for 2 gives 4, and asking for 20 gives 12.
        players = std::clamp(players, 4, int(std::size(NAMES)));
        auto id = [](int i) { return "p" + std::to_string(i); };
        SetUp();
        engine::Screen::Configure(w, h, safe);
        fake.localization.SetTable(lang.toStdString(), LoadTable(lang));
        fake.localization.SetCurrentLanguage(lang.toStdString());
        const QString tag = QStringLiteral("%1x%2-%3-%4p").arg(w).arg(h).arg(lang).arg(players);
        // The tag holds size, language and player count, so runs with different settings can share
        // a directory, as in exposed-voting-1284x2778-en-5p.png.
        auto shoot = [&](const QString& name) {
            const QString path = out + "/" + name + "-" + tag + ".png";
            app->GetEngine().RenderToImage().save(path);
            std::printf("%s\n", qPrintable(path));
        };
        // Starts each group of scenes with a new App, so no vote or result carries over from the
        // last one. It repeats the steps of the fixture's Build but also passes the screen size
        // and safe area.
        auto build = [&](bool host) {
            // Destroys the old App before the new one is made; the assignment below alone would
            // keep both alive for a moment, sharing the same fakes.
            app.reset();
            CommandLineOptions options;
            options.headless = true;
            options.screenWidth = w;
            options.screenHeight = h;
            options.safeArea = safe;
            AppEnvironment env;
            env.platform = fake.Bundle();
            env.wallClock = std::make_unique<engine::ManualWallClock>();
            app = std::make_unique<App>(options, std::move(env));
            app->Boot();
            // Set again after Boot so that the scenes use the requested language whatever Boot
            // selected.
            fake.localization.SetCurrentLanguage(lang.toStdString());
            GameManager::Services game;
            game.reachability = &fake.reachability;
            game.popups = &app->GetPopups();
            game.socket = &socket;
            game.navigation = &app->GetViewManager();
            app->GetGameManager().SetServices(game);
            app->GetGameManager().SetTimeLimitPerQuestion(20);
            Data().AddPlayer(Data().GetCurrentPlayerID(), NAMES[0], "");
            for (int i = 1; i < players; ++i) Data().AddPlayer(id(i), NAMES[i], "");
            Data().SetHostID(host ? Data().GetCurrentPlayerID() : std::string("p1"));
            Data().SetTotalQuestions(10);
            // The pair p1 and p2 gives the battle scene its candidates, and vote and addVote below
            // rely on that order: side 0 is p1, side 1 is p2.
            Data().SetQuestionData(3, "Who would most likely forget their own birthday party?", NowMs(), {"p1", "p2"});
        };

        build(true);
        app->GetViewManager().ShowExposedMode();
        Advance(0.8);
        shoot("exposed-opening");
        Advance(3.0);
        shoot("exposed-voting");
        auto* view = Find(u"ExposedGameMode")->GetComponent<ExposedGameMode>();
        // Calls the vote handler with the tile's element, so no pointer event has to be simulated.
        view->OnVoteCasted(Find(u"ExposedGameMode/ExposedVoter2"));
        Advance(0.5);
        shoot("exposed-voted");
        {
            // Everyone but p1 votes for p1; p1 votes for me.
            std::vector<std::string> forP1{Data().GetCurrentPlayerID()};
            // Starts at 2 because p1 votes for someone else. With five players p1 gets the votes
            // of the own player, p2, p3 and p4, which is 4 of 5.
            for (int i = 2; i < players; ++i) forP1.push_back(id(i));
            Result({{"p1", forP1}, {Data().GetCurrentPlayerID(), {"p1"}}});
        }
        Advance(5);
        shoot("exposed-result-other");

        build(false);
        app->GetViewManager().ShowExposedMode();
        Advance(4);
        {
            std::vector<std::string> all{Data().GetCurrentPlayerID()};
            for (int i = 1; i < players; ++i) all.push_back(id(i));
            // The own player is among the voters here too, so the winner holds every vote of the
            // room.
            Result({{Data().GetCurrentPlayerID(), all}});
        }
        Advance(3);
        shoot("exposed-result-self");
        // Battle: draw, locks, voting with flights, result.
        build(true);
        app->GetViewManager().ShowBattleMode();
        Advance(1.2);
        shoot("battle-draw");
        Advance(2.2);
        shoot("battle-locks");
        Advance(2.8);
        auto* battle = Find(u"BattleGameMode")->GetComponent<BattleGameMode>();
        // Offsets are taken from the candidate's current position, so the votes follow the
        // candidates when the screen size changes the layout.
        auto point = [&](int side, engine::Vector2 d) { return battle->Candidate(side)->GetElement()->Position() + d; };
        // Plays a vote arriving from another player by raising the socket event directly.
        auto vote = [&](const std::string& who, int side, engine::Vector2 d) {
            const auto p = point(side, d);
            SocketHandlerManager::OnBattleVoteCasted.Invoke(who, side == 0 ? "p1" : "p2", Vector2Data{float(p.x), float(p.y)});
        };
        // The own vote takes the local click path, while the next two arrive as socket events, so
        // the flying shot covers both routes.
        battle->GetVoters()->OnLeftPlayerClick(point(0, {-60, 80}));
        vote("p3", 0, {90, -40});
        vote("p1", 1, {-30, 60});
        Advance(0.7);
        shoot("battle-flying");
        Advance(1.2);
        shoot("battle-voted");
        // The tally is built by hand because the fixture's Result stores votes without a location,
        // and these votes carry their positions.
        std::vector<SocketModels::Users> users(2);
        users[0].id = "p1"; users[0].name = NAMES[1];
        users[1].id = "p2"; users[1].name = NAMES[2];
        // Raises voteCount with each vote added, so the count and the list agree when the total is
        // summed below.
        auto addVote = [&](int side, const std::string& who, engine::Vector2 d) {
            const auto p = point(side, d);
            users[size_t(side)].votes.push_back({who, Vector2Data{float(p.x), float(p.y)}});
            users[size_t(side)].voteCount++;
        };
        // These three repeat the offsets used during voting, so the result holds the same
        // positions as the votes seen earlier.
        addVote(0, Data().GetCurrentPlayerID(), {-60, 80});
        addVote(0, "p3", {90, -40});
        addVote(1, "p1", {-30, 60});
        // Starts at 4 because p1, p3 and the own player have voted and p2 casts no vote. Even
        // numbers go to p1 and odd ones to p2, with offsets spread by the remainders: p4 lands on
        // side 0 at (-40, 100), p5 on side 1 at (40, 70).
        for (int i = 4; i < players; ++i) addVote(i % 2, id(i), {double(40 - 20 * (i % 5)), double(100 - 30 * (i % 4))});
        Data().SetResultData("", users[0].voteCount + users[1].voteCount, users);
        SocketHandlerManager::OnResultArrival.Invoke();
        Advance(7);
        shoot("battle-result");

        app.reset();
        TearDown();
        return 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    testsupport::EnsureQtApp();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    int w = 1284, h = 2778;
    // A field that doesn't parse keeps its default, so "1080" alone changes the width and leaves
    // the height at 2778.
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &w, &h);
    QMarginsF safe;
    if (argc > 3) {
        double l = 0, t = 0, r = 0, b = 0;
        std::sscanf(argv[3], "%lf,%lf,%lf,%lf", &l, &t, &r, &b);
        safe = QMarginsF(l, t, r, b);
    }
    const QString lang = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("en");
    // Text that isn't a number becomes 0 here, which Run then raises to 4.
    const int players = argc > 5 ? std::atoi(argv[5]) : 5;
    Scenes scenes;
    return scenes.Run(out, w, h, safe, lang, players);
}
