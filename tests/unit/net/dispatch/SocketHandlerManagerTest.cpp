// The socket dispatcher: each server event's effect on the store, the controller, navigation,
// popups and the re-published events; server errors; and the connection itself over a scripted
// Engine.IO session (first connection, reconnection with and without a room PIN, wire order).
#include "net/dispatch/SocketHandlerManager.h"

#include "../socketio/FakeEngine.h"
#include "../../state/GameFakes.h"
#include "../../platform/LogCapture.h"
#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "net/socketio/Manager.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakePreferences.h"
#include "platform/fakes/FakeReachability.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <QCoreApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <functional>

using nlohmann::json;
using SocketJson = SocketHandlerManager::SocketJson;

namespace {

// QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are static
// and not locals that vanish on return. The application is created on the first call, shared by
// the tests that follow and not deleted here.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "dispatch_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Lets queued Qt work run to a settled state. Several rounds are needed because handling one event
// can post another, such as a drop that schedules a retry which then creates an engine. Deferred
// deletions are sent explicitly because processEvents, called outside a running event loop, does
// not deliver them.
void RunEvents() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Builds the argument list as a listener receives it: the outer array holds the arguments. "[]" is
// therefore an event without arguments, while "[[]]" is one argument that is an empty list.
SocketJson Args(const char* jsonArray) { return SocketJson::parse(jsonArray); }

// Wires the real store, game controller and dispatcher to fake services. Tests either call a
// listener directly with Args, or open a scripted connection with Connect and push packets through
// it; the results are read from the store, the fakes and the raised list.
class DispatchTest : public ::testing::Test {
protected:
    // The application comes first because the socket code relies on Qt's event delivery. The
    // device id is set before the store is built on that device. The controller and the dispatcher
    // refer to each other, so both are given their services before any test sends or receives
    // something.
    void SetUp() override {
        App();
        device.deviceId = "aaaa-bbbb-cccc";
        data = std::make_unique<DataManager>(device);
        GameManager::Instance = &game;
        PreferenceHelper::GetInstance().SetStore(&prefs);
        prefs.SetString("PREF_LANG_APP", "en");
        game.SetServices({&reachability, &popups, &shm, &nav, &analytics});
        SocketHandlerManager::Services services = MakeServices();
        shm.SetServices(services);
        SocketHandlerManager::Instance = &shm;
        // Each subscription turns its event into a line of text in raised. This one and the next
        // also record the latest navigation call, which lets a test prove that the lobby was shown
        // before the event was raised and not after it.
        subs.push_back(SocketHandlerManager::OnJoinBattle.Subscribe([this] { raised.push_back("OnJoinBattle after " + LastNav()); }));
        subs.push_back(SocketHandlerManager::OnLobbyRejoin.Subscribe([this] { raised.push_back("OnLobbyRejoin after " + LastNav()); }));
        subs.push_back(SocketHandlerManager::OnRoomNotFound.Subscribe([this] { raised.push_back("OnRoomNotFound"); }));
        subs.push_back(SocketHandlerManager::OnResultArrival.Subscribe([this] { raised.push_back("OnResultArrival"); }));
        subs.push_back(SocketHandlerManager::OnPlayerJoin.Subscribe([this](const std::string& id, const std::string& n, const std::string& p) {
            raised.push_back("OnPlayerJoin " + id + " " + n + " " + p);
        }));
        subs.push_back(SocketHandlerManager::OnVoteCasted.Subscribe([this](const std::string& a, const std::string& b) {
            raised.push_back("OnVoteCasted " + a + " " + b);
        }));
        subs.push_back(SocketHandlerManager::OnBattleVoteCasted.Subscribe([this](const std::string& a, const std::string& b, Vector2Data l) {
            // The casts cut toward zero, so a tap at (-120.5, 300) is recorded as "-120,300".
            raised.push_back("OnBattleVoteCasted " + a + " " + b + " " + std::to_string(int(l.x)) + "," + std::to_string(int(l.y)));
        }));
        subs.push_back(SocketHandlerManager::OnPlayerLeft.Subscribe([this](const SocketModels::PlayerLeftData& d) {
            raised.push_back("OnPlayerLeft " + d.leftUser);
        }));
    }
    // The published events are static and their callbacks capture this fixture, so the
    // subscriptions go first. The socket is then closed and its deferred deletions run while the
    // fakes are still alive. The static pointers, the preference store and the reconnection time
    // are reset last, because they would otherwise carry over into the next test.
    void TearDown() override {
        subs.clear();
        shm.DisconnectRootAndCloseSocket();
        RunEvents();
        GameManager::Instance = nullptr;
        SocketHandlerManager::Instance = nullptr;
        PreferenceHelper::GetInstance().SetStore(nullptr);
        DataManager::reconnectionTime = DataManager::RECONNECTION_TIME_NONE;
    }

    // The game's services over scripted engines (each attempt gets a new one, see Eng).
    SocketHandlerManager::Services MakeServices() {
        SocketHandlerManager::Services services;
        services.popups = &popups;
        services.navigation = &nav;
        services.analytics = &analytics;
        services.socketUrl = "http://127.0.0.1:1";
        // The options are stored as the dispatcher asked for them, while the manager gets a copy
        // with its timeout and delays at zero. Tests can thus check the real values and still see
        // reconnections happen within RunEvents, without waiting.
        services.managerFactory = [this](const socketio::ManagerOptions& o) {
            options = o;
            socketio::ManagerOptions fast = o;
            fast.timeoutMs = 0;
            fast.reconnectionDelayMs = fast.reconnectionDelayMaxMs = 0;
            return std::make_unique<socketio::Manager>(fast, [this](const socketio::EngineConfig& c, socketio::Engine::Callbacks cb) -> socketio::Engine* {
                auto* e = new FakeEngine(c, std::move(cb));
                // Records the engines in order of creation: index 0 is the first attempt, index 1
                // the next one. The factory hands over a raw pointer and the fixture does not
                // delete it; the QPointer here merely observes the object.
                engines.push_back(e);
                return e;
            });
        };
        return services;
    }

    std::string LastNav() const { return nav.calls.empty() ? "nothing" : nav.calls.back(); }
    std::string Me() const { return data->GetCurrentPlayerID(); }
    // Gives null both for an attempt that was not made and for an engine that has been destroyed.
    // With no engines at all, size() - 1 wraps to a huge index, fails the range check and gives
    // null too.
    FakeEngine* Eng(size_t i) { return i < engines.size() ? engines[i].data() : nullptr; }

    // Opens the connection and acknowledges it with this socket id.
    void Connect(const std::string& sid, size_t engine = 0) {
        // The engine of a pending attempt may exist only after queued work has run, so this comes
        // before the lookup. A failed assertion below leaves just this helper and not the calling
        // test, which is why some callers check the engine again.
        RunEvents();
        ASSERT_NE(Eng(engine), nullptr);
        Eng(engine)->ServerOpen();
        // A packet starting with 0 is Socket.IO's CONNECT answer. Its sid is what the dispatcher
        // should report as the current one; opening the transport alone is not yet a usable
        // connection.
        Eng(engine)->ServerSends(R"(0{"sid":")" + sid + R"("})");
    }

    platform::FakeDevice device;
    platform::FakePreferences prefs;
    platform::FakeReachability reachability{true};
    std::unique_ptr<DataManager> data;
    GameManager game;
    SocketHandlerManager shm;
    FakeNavigation nav;
    FakePopups popups;
    FakeGameAnalytics analytics;
    socketio::ManagerOptions options;
    // QPointer turns null when its object is destroyed, so an old attempt can be looked up without
    // touching freed memory.
    std::vector<QPointer<FakeEngine>> engines;
    std::vector<engine::Subscription> subs;
    std::vector<std::string> raised;
};

// ---- Connection --------------------------------------------------------------------------

TEST_F(DispatchTest, ConnectsWithTheGamesOptions) {
    // The factory runs inside this call, so the recorded options can be read straight away without
    // RunEvents. No engine has to answer for this test.
    shm.CreateRootSocket();
    EXPECT_EQ(options.timeoutMs, 60000);
    EXPECT_TRUE(options.autoConnect);
    EXPECT_TRUE(options.reconnection);
    // This is the largest signed 32-bit number, so in practice the retries do not run out.
    EXPECT_EQ(options.reconnectionAttempts, 2147483647);
    EXPECT_EQ(options.reconnectionDelayMs, 1000);
    EXPECT_EQ(options.path.toStdString(), "/socket.io/");
    // The query pairs are compared by position, so their order counts. The device id
    // "aaaa-bbbb-cccc" from SetUp is expected with its dashes turned into underscores.
    ASSERT_EQ(options.query.size(), 2u);
    EXPECT_EQ(options.query[0].first.toStdString(), "user_id");
    EXPECT_EQ(options.query[0].second.toStdString(), "aaaa_bbbb_cccc");
    EXPECT_EQ(options.query[1].first.toStdString(), "features");
    EXPECT_EQ(options.query[1].second.toStdString(), "hostChanged");
}

// The seat secret rides in every CONNECT, reconnections included; no secret, no auth at all, so
// a server of the older kind sees exactly what it always saw. It never reaches the log.
TEST_F(DispatchTest, SeatSecretTravelsAsHandshakeAuthOfEveryConnect) {
    std::vector<std::string> logged;
    // SetSink returns the sink it replaces. It has to be put back before logged goes out of scope,
    // because the lambda holds that vector by reference.
    auto previous = customlog::SetSink([&](LogSeverity, std::string_view line) { logged.emplace_back(line); });
    const std::string secret = "seat-secret-Zq9_0123456789abcdefXYZ";
    struct Case { std::string secret; std::string connect; };
    for (const Case& c : {Case{secret, R"(0{"seat":")" + secret + R"("})"}, Case{"", "0"}}) {
        SCOPED_TRACE(c.connect);
        // Clearing the list restarts the numbering, so Eng(0) is this case's first connection and
        // Eng(1) its reconnection.
        engines.clear();
        SocketHandlerManager::Services services = MakeServices();
        // The callback holds its own copy of the secret because the dispatcher keeps the services
        // after the loop's case objects are gone.
        services.seatSecret = [s = c.secret] { return s; };
        shm.SetServices(services);
        shm.CreateRootSocket();
        data->SetRoomPin("ABC234");
        Connect("S1");
        ASSERT_FALSE(Eng(0)->sent.empty());
        // The first packet is compared, not the last one: with a room PIN set, the reconnection
        // further down sends "rejoinBattle" after its CONNECT.
        EXPECT_EQ(Eng(0)->sent.front(), c.connect);
        // The drop starts an automatic retry. Its delay is zero here, so the following RunEvents
        // is enough to create the second engine.
        Eng(0)->ServerDrops("transport close");
        RunEvents();
        Connect("S2", 1);
        ASSERT_NE(Eng(1), nullptr);
        ASSERT_FALSE(Eng(1)->sent.empty());
        EXPECT_EQ(Eng(1)->sent.front(), c.connect) << "the reconnection carries it too";
        shm.DisconnectRootAndCloseSocket();
        RunEvents();
    }
    customlog::SetSink(std::move(previous));
    for (const std::string& line : logged) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// A first connection that keeps failing under the loader ends, after a bounded time, in the
// error popup whose Close leads back to the player-entry screen; one that is made in time shows
// nothing. A certificate that does not verify says so at once rather than being retried as if
// the network had dropped.
TEST_F(DispatchTest, AConnectionThatCannotBeMadeEndsInTheErrorPopup) {
    LogCapture qtLog;
    struct Case { const char* label; bool ack; const char* failure; bool popup; };
    // The null failure means that no drop is scripted: the engine is left silent, or is
    // acknowledged when ack is set. In the two remaining cases the engine drops with the given
    // reason.
    for (const Case& c : {Case{"never answers", false, nullptr, true}, Case{"answers in time", true, nullptr, false},
                          Case{"refused again and again", false, "websocket error", true},
                          Case{"certificate does not verify", false, "tls error", true}}) {
        SCOPED_TRACE(c.label);
        engines.clear();
        popups = FakePopups{};
        nav.calls.clear();
        SocketHandlerManager::Services services = MakeServices();
        // The certificate case must not wait for the bound: a long one shows it comes at once.
        services.connectGiveUpMs = c.failure && std::string(c.failure) == "tls error" ? 600000 : 40;
        shm.SetServices(services);
        popups.loader = true;
        shm.CreateRootSocket();
        RunEvents();
        if (c.ack) Connect("S1");
        if (c.failure) {
            // Drops the newest engine up to three times and stops as soon as the popup is there.
            // Each RunEvents gives a retry the chance to create the engine that the next round
            // looks up.
            for (int attempt = 0; attempt < 3 && !popups.info; ++attempt) {
                ASSERT_NE(Eng(engines.size() - 1), nullptr);
                Eng(engines.size() - 1)->ServerDrops(c.failure);
                RunEvents();
            }
        }
        // An upper limit for the wait, far above the 40 ms bound so that a slow machine does not
        // fail the test. It is also far below the certificate case's 600000 ms, so that popup can
        // only come from the failure itself.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (c.popup && !popups.info && std::chrono::steady_clock::now() < until) RunEvents();
        if (!c.popup) {
            // Waits 120 ms, three times the 40 ms bound. If the acknowledgement had left the
            // give-up timer running, its popup would appear within this time.
            const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(120);
            while (std::chrono::steady_clock::now() < quiet) RunEvents();
            EXPECT_FALSE(popups.info.has_value());
            shm.DisconnectRootAndCloseSocket();
            RunEvents();
            continue;
        }
        ASSERT_TRUE(popups.info.has_value());
        EXPECT_EQ(popups.info->text, "Something went wrong!");
        EXPECT_FALSE(popups.loader) << "no loader left spinning under the popup";
        popups.PressButton1();
        EXPECT_EQ(LastNav(), "ShowEnterPlayerView");
        shm.DisconnectRootAndCloseSocket();
        RunEvents();
    }
    // The capture spans the whole loop, and three of the four cases end in the popup, so at least
    // one line for each of them is expected.
    EXPECT_GE(qtLog.Count("Connection failed"), 3u) << "written even where CustomLog is compiled out";
}

TEST_F(DispatchTest, FirstAckSetsTheSidAndHidesTheLoader) {
    // The loader is put up by hand, as if a screen were waiting for the connection, so that the
    // check below sees it being taken away.
    popups.loader = true;
    shm.CreateRootSocket();
    Connect("S1");
    EXPECT_EQ(shm.CurrentSID(), "S1");
    EXPECT_EQ(game.GetSocketId(), "S1");
    EXPECT_FALSE(popups.loader);
    EXPECT_EQ(Eng(0)->sent, std::vector<std::string>{"0"}) << "no rejoin on a first connection";
    EXPECT_TRUE(shm.CheckSocketConnection());
}

TEST_F(DispatchTest, ReconnectionAsksToRejoinOnlyWithARoomPin) {
    struct Case { const char* pin; bool rejoin; };
    // A PIN of three blanks has to count as no PIN, just like an empty one.
    for (const Case c : {Case{"ABC234", true}, Case{"", false}, Case{"   ", false}}) {
        SCOPED_TRACE(std::string("pin '") + c.pin + "'");
        engines.clear();
        shm.CreateRootSocket();
        // The PIN is already set at the first acknowledgement, so what separates the two
        // connections is that S2 follows an earlier sid. Both the dispatcher and the game
        // controller must then report the new sid.
        data->SetRoomPin(c.pin);
        Connect("S1");
        Eng(0)->ServerDrops("transport close");
        RunEvents();
        Connect("S2", 1);
        EXPECT_EQ(shm.CurrentSID(), "S2");
        EXPECT_EQ(game.GetSocketId(), "S2");
        // A packet starting with 2 is an event: an array with the name first and the arguments
        // after it. "rejoinBattle" takes no argument, so the name stands alone. The whole list is
        // compared, which also catches a second rejoin.
        const std::vector<std::string> expected =
            c.rejoin ? std::vector<std::string>{"0", R"(2["rejoinBattle"])"} : std::vector<std::string>{"0"};
        EXPECT_EQ(Eng(1)->sent, expected);
        shm.DisconnectRootAndCloseSocket();
        RunEvents();
    }
}

TEST_F(DispatchTest, RejoinIsNotHeldBackByTheNetworkTest) {
    // The controller's EmitSocketEvent refuses to send while this is false. The rejoin must still
    // go out, since an acknowledged connection is better evidence than the network test.
    reachability.SetReachable(false);
    shm.CreateRootSocket();
    data->SetRoomPin("ABC234");
    Connect("S1");
    Eng(0)->ServerDrops("ping timeout");
    RunEvents();
    Connect("S2", 1);
    EXPECT_EQ(Eng(1)->sent.back(), R"(2["rejoinBattle"])");
    EXPECT_FALSE(popups.info.has_value()) << "the no-internet popup belongs to the game controller's sends";
}

TEST_F(DispatchTest, SelfDisconnectClearsSidAndRosterSoTheNextAckIsAFirstOne) {
    shm.CreateRootSocket();
    Connect("S1");
    data->AddPlayer(Me(), "Me", "");
    data->SetRoomPin("ABC234");
    // The sid and the roster are checked before any queued work runs, so both must be cleared
    // inside this call. The later RunEvents then gives a wrongly scheduled retry the chance to
    // show up as a second engine.
    shm.DisconnectRootAndCloseSocket();
    EXPECT_EQ(shm.CurrentSID(), "");
    EXPECT_EQ(data->GetPlayerCount(), 0);
    EXPECT_FALSE(shm.CheckSocketConnection());
    RunEvents();
    EXPECT_EQ(engines.size(), 1u) << "no reconnection after the client's own close";
    shm.CreateRootSocket();
    Connect("S3", 1);
    // A PIN was set before the close, yet only the CONNECT is expected: with the old sid gone, S3
    // is treated as a first connection and not as a rejoin.
    EXPECT_EQ(Eng(1)->sent, std::vector<std::string>{"0"});
}

TEST_F(DispatchTest, ServerEventsArriveThroughTheWire) {
    shm.CreateRootSocket();
    Connect("S1");
    Eng(0)->ServerSends(R"(2["connectData",4])");
    Eng(0)->ServerSends(R"(2["createBattle","QWE789"])");
    // A packet starting with 4 is a connection error and carries an object instead of an event
    // array. No host was set in this test, so code 404 gives the guest's text.
    Eng(0)->ServerSends(R"(4{"code":404,"message":"room closed"})");
    EXPECT_EQ(game.GetMinPlayers(), 4);
    EXPECT_EQ(LastNav(), "ShowJoinGameView(QWE789)");
    ASSERT_TRUE(popups.info.has_value());
    EXPECT_EQ(popups.info->text, "BattleFinishLast");
}

// What does not fit leaves a warning line in Qt's log (category "whovote.socketio", on even in a
// shipped build where CustomLog is compiled out), never a payload, and a flood stays bounded.
TEST_F(DispatchTest, BadServerInputIsLoggedAlwaysAndAFloodIsBounded) {
    LogCapture qtLog;
    shm.CreateRootSocket();
    Connect("S1");
    struct Case { const char* label; const char* packet; const char* logged; };
    const Case cases[] = {
        {"wrong type", R"(2["question","not an object, secret-payload"])", "Dropped \"question\""},
        {"wrong field type", R"(2["startBattle",{"owner":5,"totalQuestions":"x"}])", "Dropped \"startBattle\""},
        {"unknown event", R"(2["mystery",{"secret-payload":1}])", "\"mystery\" has no listener"},
        {"bad binary packet", R"(51-["x",{"_placeholder":true,"num":0}])", "binary packet"},
        {"undecodable error object", R"(4{"code":"404"})", "Undecodable error packet"},
        {"invalid JSON", R"(2["question",{"queNo":)", "malformed packet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The capture keeps the lines of the earlier cases, so each case compares with the count
        // just before its own packet.
        const std::size_t before = qtLog.Count("whovote.socketio");
        ASSERT_NE(Eng(engines.size() - 1), nullptr);
        // The newest engine is addressed because a malformed packet can end the connection, after
        // which a retry puts a new engine in its place.
        Eng(engines.size() - 1)->ServerSends(c.packet);
        RunEvents();
        EXPECT_GT(qtLog.Count("whovote.socketio"), before);
        EXPECT_GE(qtLog.Count(c.logged), 1u);
    }
    EXPECT_EQ(qtLog.Count("secret-payload"), 0u) << "payloads stay out of the log";

    RunEvents();
    // The queued work has to run before this line: the index is computed before Connect is
    // entered, so the retry's engine must already be in the list.
    Connect("S2", engines.size() - 1);
    ASSERT_TRUE(shm.CheckSocketConnection());
    // Counts lines of every category, so a flood that moved to another logger would also exceed
    // the limit.
    const std::size_t before = LogCapture::Lines().size();
    for (int i = 0; i < 2000; ++i) Eng(engines.size() - 1)->ServerSends(R"(2["result",[1,2,3]])");
    EXPECT_LE(LogCapture::Lines().size() - before, 50u) << "2000 bad events, a bounded log";
    EXPECT_GE(qtLog.Count("Dropped \"result\""), 1u) << "the flood did reach the listeners";
}

TEST_F(DispatchTest, EmitsKeepTheirKeyOrderOnTheWire) {
    shm.CreateRootSocket();
    Connect("S1");
    // ordered_json matters here: nlohmann's default json sorts its keys and would put "lang"
    // first. The expected text has them in the order in which they are added.
    nlohmann::ordered_json create = nlohmann::ordered_json::object();
    create["name"] = "Ada";
    create["profile"] = "http://x/a.png";
    create["lang"] = "en";
    create["level"] = "mild";
    create["theme"] = "friends";
    game.EmitSocketEvent(EmitType::createBattle, create);
    game.EmitSocketEvent(EmitType::startBattle);
    // Three packets are the CONNECT and the two events. An event without a payload is sent as its
    // name alone, with no null or empty object after it.
    ASSERT_EQ(Eng(0)->sent.size(), 3u);
    EXPECT_EQ(Eng(0)->sent[1],
              R"(2["createBattle",{"name":"Ada","profile":"http://x/a.png","lang":"en","level":"mild","theme":"friends"}])");
    EXPECT_EQ(Eng(0)->sent[2], R"(2["startBattle"])");
}

// ---- Listeners ---------------------------------------------------------------------------

TEST_F(DispatchTest, ConnectDataTakesOnlyAnInteger) {
    shm.OnConnectData(Args("[5]"));
    EXPECT_EQ(game.GetMinPlayers(), 5);
    // Covers a number in text form, a missing argument, a fraction, null, a value above the 32-bit
    // limit of 2147483647, and an object. None of them may change the stored 5, not even to a
    // rounded or wrapped number.
    for (const char* bad : {R"(["6"])", "[]", "[6.5]", "[null]", "[99999999999]", R"([{"n":6}])"}) {
        shm.OnConnectData(Args(bad));
        EXPECT_EQ(game.GetMinPlayers(), 5) << bad;
    }
}

TEST_F(DispatchTest, CreateBattleOpensThePinScreenInHostMode) {
    popups.loader = true;
    shm.OnCreateBattle(Args(R"(["ABC234"])"));
    EXPECT_FALSE(popups.loader);
    EXPECT_EQ(nav.calls, std::vector<std::string>{"ShowJoinGameView(ABC234)"});
    nav.calls.clear();
    // The PIN must be plain text. Wrapped in an object it is dropped, and the current screen
    // stays.
    shm.OnCreateBattle(Args(R"([{"pin":"ABC234"}])"));
    EXPECT_TRUE(nav.calls.empty());
}

TEST_F(DispatchTest, JoinAndRejoinAddOnlyMissingPlayersThenShowTheLobbyThenRaise) {
    data->AddPlayer(Me(), "Me", "");
    data->AddPlayer("p1", "Known", "");
    // "count" says 3 while the map holds four players, and four are expected: the roster follows
    // the map. Two of them are known already, so "zed" and "abe" are appended at index 2 and 3.
    const std::string payload = R"([{"count":3,"users":{"zed":{"name":"Zed","profile":"z"},")" + Me() +
                                R"(":{"name":"Me","profile":""},"p1":{"name":"Known","profile":""},"abe":{"name":"Abe","profile":"a"}}}])";
    shm.OnJoinBattleEvent(Args(payload.c_str()));
    ASSERT_EQ(data->GetPlayerCount(), 4);
    EXPECT_EQ(data->GetPlayerFromIndex(2)->playerID, "zed") << "the server's order, not sorted";
    EXPECT_EQ(data->GetPlayerFromIndex(3)->playerID, "abe");
    EXPECT_EQ(raised, std::vector<std::string>{"OnJoinBattle after ShowLobbyView"});

    raised.clear();
    // This payload names a single player and the total rises from 4 to 5: a rejoin adds to the
    // roster and does not replace it.
    shm.OnRejoinLobby(Args(R"([{"count":5,"users":{"new":{"name":"New","profile":""}}}])"));
    EXPECT_EQ(data->GetPlayerCount(), 5);
    EXPECT_EQ(raised, std::vector<std::string>{"OnLobbyRejoin after ShowLobbyView"});

    raised.clear();
    shm.OnJoinBattleEvent(Args(R"(["not players"])"));
    EXPECT_TRUE(raised.empty());

    // A roster far beyond the room size is cut to it, keeping who is already there.
    LogCapture qtLog;
    nlohmann::json huge = {{"count", 12000}, {"users", nlohmann::json::object()}};
    // The new ids compete with the five players already stored. Finding "p1" afterwards shows that
    // the limit cuts the newcomers and does not push out existing entries.
    for (int i = 0; i < 12000; ++i) huge["users"]["u" + std::to_string(i)] = {{"name", "U"}, {"profile", ""}};
    shm.OnRejoinLobby(SocketJson::array({SocketJson::parse(huge.dump())}));
    EXPECT_EQ(data->GetPlayerCount(), DataManager::MAX_ROSTER);
    EXPECT_NE(data->GetPlayerByID("p1"), nullptr);
    EXPECT_EQ(qtLog.Count("left out"), 1u) << "one line, not one per player";
}

TEST_F(DispatchTest, PlayerJoinedNeedsAllThreeTexts) {
    shm.OnPlayerJoined(Args(R"([{"id":"p2","name":"Bo","profile":"http://x/b.png"}])"));
    // In turn: no profile, a name that is a number, no argument, and text instead of an object.
    // Each is dropped whole, so the single line in raised comes from the valid event before the
    // loop.
    for (const char* bad : {R"([{"id":"p2","name":"Bo"}])", R"([{"id":"p2","name":5,"profile":""}])", "[]", R"(["p2"])"})
        shm.OnPlayerJoined(Args(bad));
    EXPECT_EQ(raised, std::vector<std::string>{"OnPlayerJoin p2 Bo http://x/b.png"});
}

// A join while no lobby listens (the host's PIN reveal) still reaches the roster, once.
TEST_F(DispatchTest, PlayerJoinedGoesIntoTheRosterWhateverIsOnScreen) {
    data->AddPlayer(Me(), "Me", "");
    shm.OnPlayerJoined(Args(R"([{"id":"p2","name":"Bo","profile":"http://x/b.png"}])"));
    shm.OnPlayerJoined(Args(R"([{"id":"p2","name":"Bo again","profile":""}])"));
    shm.OnPlayerJoined(Args(R"([{"id":"p3","name":"Cy"}])"));
    // Two players are this one and Bo. The repeated "p2" changes neither the name nor the picture,
    // and "p3" is not stored because its profile is missing.
    ASSERT_EQ(data->GetPlayerCount(), 2);
    PlayerPtr bo = data->GetPlayerByID("p2");
    ASSERT_TRUE(bo);
    EXPECT_EQ(bo->playerName, "Bo");
    EXPECT_EQ(bo->playerProfileImageURL, "http://x/b.png");
}

TEST_F(DispatchTest, StartBattleSetsHostTotalAndWholeSeconds) {
    // The limit arrives in milliseconds and is kept in whole seconds, rounded down: 15999 gives
    // 15, not 16. No screen is opened at this point; that is left to the question that follows.
    shm.OnStartBattle(Args(R"([{"owner":"h1","totalQuestions":8,"count":3,"timeLimitPerQue":15999,"users":{}}])"));
    EXPECT_EQ(data->GetHostID(), "h1");
    EXPECT_EQ(data->GetTotalQuestions(), 8);
    EXPECT_EQ(game.GetTimeLimitPerQuestion(), 15);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Game Enter"});
    EXPECT_TRUE(nav.calls.empty());
}

TEST_F(DispatchTest, QuestionPicksTheScreenByType) {
    struct Case { int type; const char* screen; };
    // Type 4 stands for a type the client has no screen for. Its question is still stored, as the
    // checks on number, text and players run for each case; just the navigation is left out.
    for (const Case c : {Case{1, "ShowAnonymousMode"}, Case{2, "ShowExposedMode"}, Case{3, "ShowBattleMode"}, Case{4, nullptr}}) {
        nav.calls.clear();
        const std::string q = R"([{"startedAt":"1700000000000","id":7,"type":)" + std::to_string(c.type) +
                              R"(,"queNo":2,"que":{"en":"Who sings loudest?"},"players":["a","b"]}])";
        shm.OnQuestion(Args(q.c_str()));
        // The number 2 arrives as a JSON number and is stored as text, which fits the text form in
        // which an answer sends it back.
        EXPECT_EQ(data->GetQuestionNumber(), "2");
        EXPECT_EQ(data->GetQuestionText(), "Who sings loudest?");
        EXPECT_EQ(data->GetBattlePlayers(), (std::vector<std::string>{"a", "b"}));
        if (c.screen) EXPECT_EQ(nav.calls, std::vector<std::string>{c.screen});
        else EXPECT_TRUE(nav.calls.empty()) << "type 4 keeps the current screen";
    }
}

TEST_F(DispatchTest, QuestionClearsReconnectionStateAndFallsBackForAMissingLanguage) {
    prefs.SetString("PREF_LANG_APP", "nb");
    // Leaves a replayed answer, a reconnection time and two popups behind from an earlier
    // reconnection. All four must be gone after the next question, or old votes and overlays would
    // show up in it.
    game.SetReconAnswerData(std::vector<SocketModels::AnswerObject>{{}});
    DataManager::reconnectionTime = std::chrono::system_clock::now();
    popups.resultArrived = popups.noInternet = true;
    // The "nb" text is just blanks and counts as missing. The stored text is then a message naming
    // the language, and not the English wording that is also present.
    shm.OnQuestion(Args(R"([{"startedAt":"1","type":1,"queNo":1,"que":{"en":"Hi","nb":"  "}}])"));
    EXPECT_EQ(data->GetQuestionText(), "Question not available for language: nb");
    EXPECT_FALSE(game.GetReconAnswerData().has_value());
    EXPECT_EQ(DataManager::reconnectionTime, DataManager::RECONNECTION_TIME_NONE);
    EXPECT_FALSE(popups.resultArrived);
    EXPECT_FALSE(popups.noInternet);
    EXPECT_TRUE(data->GetBattlePlayers().empty()) << "a missing array counts as empty";
}

TEST_F(DispatchTest, VotesAreRepublishedOnlyBetweenRosterPlayers) {
    data->AddPlayer("a", "A", "");
    data->AddPlayer("b", "B", "");
    // The location picks the event: null leads to OnVoteCasted, while a point leads to
    // OnBattleVoteCasted with its coordinates. The voter comes first in both, so a vote by "a" for
    // "b" is recorded as "a b".
    shm.OnVotesCasted(Args(R"([{"location":null,"votedTo":"b","userId":"a"}])"));
    shm.OnVotesCasted(Args(R"([{"location":{"x":-120.5,"y":300},"votedTo":"a","userId":"b"}])"));
    // The unknown player is the one voted for here and the voter in the next event. Either is
    // enough to drop the vote, so a screen does not receive an id it cannot find in the roster.
    shm.OnVotesCasted(Args(R"([{"location":null,"votedTo":"ghost","userId":"a"}])"));
    shm.OnVotesCasted(Args(R"([{"votedTo":"a","userId":"ghost"}])"));
    EXPECT_EQ(raised, (std::vector<std::string>{"OnVoteCasted a b", "OnBattleVoteCasted b a -120,300"}));
}

TEST_F(DispatchTest, ResultIsStoredThenAnnounced) {
    popups.noInternet = true;
    // The total has to be in the store when OnResultArrival is raised, because the event carries
    // no data and a listener reads the result from the store.
    shm.OnResult(Args(R"([{"winner":"a","totalVotes":3,"users":[{"id":"a","name":"A","profile":"","votes":[],"voteCount":3}]}])"));
    EXPECT_FALSE(popups.noInternet);
    EXPECT_EQ(data->GetTotalVoteCasted(), 3);
    EXPECT_EQ(raised, std::vector<std::string>{"OnResultArrival"});
}

TEST_F(DispatchTest, BattleCompleteChoosesCeremonyOrGameOver) {
    // One argument that is an empty list is a valid end of the game with nothing to hand out: it
    // goes straight to the game-over screen. A list with at least one entry is stored and leads to
    // the ceremony. Both ways count as a completed game in the analytics.
    shm.OnBattleComplete(Args("[[]]"));
    EXPECT_EQ(nav.calls, std::vector<std::string>{"ShowGameOverView"});
    EXPECT_TRUE(data->GetCeremonyData().empty());
    nav.calls.clear();
    shm.OnBattleComplete(Args(R"([[{"que":{"en":"Q"},"userId":"a","totalVotes":4,"userVotes":3,"position":1}]])"));
    EXPECT_EQ(nav.calls, std::vector<std::string>{"ShowCeremonyView"});
    EXPECT_EQ(data->GetCeremonyData().size(), 1u);
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"Game Complete", "Game Complete"}));
}

TEST_F(DispatchTest, ReconnectionIntoAShownResult) {
    // Not the host: the overlay, and the stored question stays as it was.
    data->SetQuestionData(3, "Old", "1", {});
    shm.OnReconnectionData(Args(R"([{"isResultShown":true,"host":"h","ans":[]}])"));
    EXPECT_TRUE(popups.resultArrived);
    EXPECT_EQ(data->GetQuestionText(), "Old");
    EXPECT_NE(DataManager::reconnectionTime, DataManager::RECONNECTION_TIME_NONE);

    // The host: a popup whose Continue sends "changeQuestion" straight on the socket.
    shm.CreateRootSocket();
    Connect("S1");
    data->SetHostID(Me());
    // With the network test failing, the controller's own send would be refused. "changeQuestion"
    // arriving on the engine below shows that Continue does not pass through that test.
    reachability.SetReachable(false);
    shm.OnReconnectionData(Args(R"([{"isResultShown":true}])"));
    ASSERT_TRUE(popups.info.has_value());
    EXPECT_EQ(popups.info->text, "Reconnected!, Tap on continue to proceed");
    EXPECT_EQ(popups.info->button1, "Continue");
    popups.PressButton1();
    EXPECT_FALSE(popups.infoVisible);
    EXPECT_EQ(Eng(0)->sent.back(), R"(2["changeQuestion"])");
}

TEST_F(DispatchTest, ReconnectionIntoARunningQuestionReplaysAnswers) {
    // The outer "que" is the question record and the inner one its text by language. The record
    // takes the same path as a live question, so type 3 opens the battle screen; the earlier votes
    // are handed over for that screen to replay.
    shm.OnReconnectionData(Args(R"([{"isResultShown":false,"que":{"startedAt":"5","type":3,"queNo":4,"que":{"en":"Duel"},"players":["a","b"]},
        "ans":[{"location":{"x":1,"y":2},"votedTo":"a","userId":"b"}]}])"));
    EXPECT_EQ(nav.calls, std::vector<std::string>{"ShowBattleMode"});
    EXPECT_EQ(data->GetQuestionNumber(), "4");
    // Storing a question clears the replayed answers, so they have to be set after the question
    // has been handled. The reverse order would leave nothing here.
    ASSERT_TRUE(game.GetReconAnswerData().has_value());
    EXPECT_EQ(game.GetReconAnswerData()->size(), 1u);

    // Cleared by hand so that the second half does not depend on what the first one stored.
    game.SetReconAnswerData(std::nullopt);
    shm.OnReconnectionData(Args(R"([{"isResultShown":false,"que":{"type":1,"queNo":5,"que":{"en":"Q"}},"ans":[]}])"));
    EXPECT_FALSE(game.GetReconAnswerData().has_value()) << "an empty answer list is not handed over";
}

TEST_F(DispatchTest, PlayerLeft) {
    data->AddPlayer("a", "A", "");
    data->AddPlayer("h", "Host", "");
    // An id outside the roster is still announced to the screens, but it must not end the game
    // even though it claims to be the owner: no analytics entry and no popup.
    shm.OnPlayerLeftEvent(Args(R"([{"leftUser":"ghost","isOwner":true}])"));
    EXPECT_EQ(raised, std::vector<std::string>{"OnPlayerLeft ghost"});
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_FALSE(popups.info.has_value());

    shm.OnPlayerLeftEvent(Args(R"([{"leftUser":"a","isOwner":false}])"));
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Game Exit"});
    EXPECT_FALSE(popups.info.has_value()) << "the game goes on when a guest leaves";

    // The overlay is put up beforehand to check that the owner's departure replaces it. Otherwise
    // the waiting overlay would remain although the game is over.
    popups.resultArrived = true;
    shm.OnPlayerLeftEvent(Args(R"([{"leftUser":"h","isOwner":true}])"));
    ASSERT_TRUE(popups.info.has_value());
    EXPECT_EQ(popups.info->text, "SomeoneLeftGame");
    EXPECT_FALSE(popups.resultArrived);
    popups.PressButton1();
    EXPECT_FALSE(popups.infoVisible);
    EXPECT_EQ(LastNav(), "ShowEnterPlayerView");
}

// ---- Host hand-over and the host away ----------------------------------------------------

class HostDispatchTest : public DispatchTest {
protected:
    // The base version has to run first, since it creates the store that is filled here. The
    // subscription reads the host from the store at the moment the event is raised, which proves
    // that the new host was stored before the listeners were told.
    void SetUp() override {
        DispatchTest::SetUp();
        data->AddPlayer("h", "Hosty", "");
        data->AddPlayer("a", "Ann", "");
        data->AddPlayer(Me(), "Me", "");
        data->SetHostID("h");
        subs.push_back(SocketHandlerManager::OnHostChanged.Subscribe([this] { raised.push_back("OnHostChanged " + data->GetHostID()); }));
    }
    // A valid result without votes. It is there to bring the dispatcher into the state in which a
    // result is shown, which the waiting banner depends on; Question leaves that state again.
    void Result() { shm.OnResult(Args(R"([{"winner":"","totalVotes":0,"users":[]}])")); }
    void Question() { shm.OnQuestion(Args(R"([{"startedAt":"1","type":1,"queNo":2,"que":{"en":"Q"}}])")); }
};

TEST_F(HostDispatchTest, HostChangedMovesTheHostAndTellsTheOthers) {
    struct Case {
        const char* name;
        std::string payload;
        std::string host;                 // afterwards
        std::vector<std::string> notices; // "<name> is now the host"
        bool raised;
        bool dropped; // malformed: the host still counts as away
    };
    // A notice needs a name from the roster and a host other than this player, so "stranger"
    // changes the host without one. Naming the same host again changes nothing but still clears
    // the away mark. Malformed payloads leave the host and the mark as they were.
    const Case cases[] = {
        {"to another player", R"([{"owner":"a"}])", "a", {"Ann"}, true, false},
        {"to this phone: Continue, no notice", R"([{"owner":")" + Me() + R"("}])", Me(), {}, true, false},
        {"the same host again", R"([{"owner":"h"}])", "h", {}, false, false},
        {"to a player not in the roster", R"([{"owner":"stranger"}])", "stranger", {}, true, false},
        {"no owner", R"([{}])", "h", {}, false, true},
        {"a blank owner", R"([{"owner":"  "}])", "h", {}, false, true},
        {"an owner of the wrong type", R"([{"owner":7}])", "h", {}, false, true},
        {"not an object", R"(["a"])", "h", {}, false, true},
        {"no argument", R"([])", "h", {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from host "h" marked as away. Without the mark, an accepted hand-over
        // and a dropped one would look the same in the last check.
        data->SetHostID("h");
        data->SetHostAway(true);
        popups = FakePopups{};
        raised.clear();
        shm.OnHostChangedEvent(SocketJson::parse(c.payload));
        EXPECT_EQ(data->GetHostID(), c.host);
        EXPECT_EQ(popups.hostNotices, c.notices);
        EXPECT_EQ(raised, c.raised ? std::vector<std::string>{"OnHostChanged " + c.host} : std::vector<std::string>{});
        EXPECT_EQ(data->IsHostAway(), c.dropped);
    }
}

TEST_F(HostDispatchTest, TheWaitingBannerShowsOnAResultWhileTheHostIsAway) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::optional<std::string> banner;
    };
    // The steps build on each other and cannot be reordered: each starts from the state the
    // previous one left. The banner needs two things at once, a result on screen and an absent
    // host. "h" dropping during the question shows nothing at first, and the result then brings up
    // "Hosty".
    const Step steps[] = {
        {"a guest drops", [&] { shm.OnPlayerDisconnected(Args(R"(["a"])")); }, std::nullopt},
        {"the host drops during the question", [&] { shm.OnPlayerDisconnected(Args(R"(["h"])")); }, std::nullopt},
        {"the result comes", [&] { Result(); }, "Hosty"},
        {"a malformed return changes nothing", [&] { shm.OnPlayerReconnected(Args(R"([5])")); }, "Hosty"},
        {"a guest comes back", [&] { shm.OnPlayerReconnected(Args(R"(["a"])")); }, "Hosty"},
        {"the host comes back", [&] { shm.OnPlayerReconnected(Args(R"(["h"])")); }, std::nullopt},
        {"and drops again on the result", [&] { shm.OnPlayerDisconnected(Args(R"(["h"])")); }, "Hosty"},
        {"the next question", [&] { Question(); }, std::nullopt},
        {"its result, the host still away", [&] { Result(); }, "Hosty"},
        {"the hand-over to another", [&] { shm.OnHostChangedEvent(Args(R"([{"owner":"a"}])")); }, std::nullopt},
        {"the new host drops", [&] { shm.OnPlayerDisconnected(Args(R"(["a"])")); }, "Ann"},
        {"the game ends", [&] { shm.OnBattleComplete(Args(R"([[]])")); }, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(popups.hostWaiting, step.banner);
    }

    // The host's own phone never waits for itself, and leaving takes the banner away.
    Result();
    shm.OnPlayerDisconnected(Args(R"(["a"])"));
    EXPECT_EQ(popups.hostWaiting, "Ann");
    shm.OnHostChangedEvent(Args((R"([{"owner":")" + Me() + R"("}])").c_str()));
    EXPECT_EQ(popups.hostWaiting, std::nullopt);
    // This player is the host by now. Its own id reported as disconnected must not put up a
    // banner.
    shm.OnPlayerDisconnected(Args((R"([")" + Me() + R"("])").c_str()));
    EXPECT_EQ(popups.hostWaiting, std::nullopt);
    // Sets the host directly in the store, which leaves the shown result as it is. The drop that
    // follows therefore brings the banner back at once.
    data->SetHostID("h");
    shm.OnPlayerDisconnected(Args(R"(["h"])"));
    EXPECT_EQ(popups.hostWaiting, "Hosty");
    shm.DisconnectRootAndCloseSocket();
    EXPECT_EQ(popups.hostWaiting, std::nullopt);
    EXPECT_FALSE(data->IsHostAway());
}

TEST_F(HostDispatchTest, RejoinsNameTheHostAndAnOldHostComesBackAsAPlayer) {
    // The old host back into a shown result: no "Continue" popup, the waiting overlay and who
    // hosts now.
    data->SetHostID(Me());
    // The host named in the payload has to be applied before the choice between popup and overlay.
    // Judged by the stored id, this player would still be the host and be offered Continue.
    shm.OnReconnectionData(Args(R"([{"isResultShown":true,"host":"a","ans":[]}])"));
    EXPECT_EQ(data->GetHostID(), "a");
    EXPECT_FALSE(popups.info.has_value());
    EXPECT_TRUE(popups.resultArrived);
    EXPECT_EQ(popups.hostNotices, std::vector<std::string>{"Ann"});
    EXPECT_EQ(raised, std::vector<std::string>{"OnHostChanged a"});

    // The same in the lobby: the new host named before the lobby shows again.
    popups = FakePopups{};
    raised.clear();
    data->SetHostID(Me());
    shm.OnRejoinLobby(Args(R"([{"count":3,"users":{},"owner":"a"}])"));
    EXPECT_EQ(data->GetHostID(), "a");
    EXPECT_EQ(popups.hostNotices, std::vector<std::string>{"Ann"});
    // The order is part of the check: a lobby that redraws on OnLobbyRejoin must already find the
    // new host in the store.
    EXPECT_EQ(raised, (std::vector<std::string>{"OnHostChanged a", "OnLobbyRejoin after ShowLobbyView"}));

    // A first join learns the host quietly; a server without "owner" leaves the host as it was.
    popups = FakePopups{};
    // An empty id means that no host is known yet. Learning the first one is not a hand-over, so
    // no notice may appear.
    data->SetHostID("");
    shm.OnJoinBattleEvent(Args(R"([{"count":3,"users":{},"owner":"h"}])"));
    EXPECT_EQ(data->GetHostID(), "h");
    shm.OnRejoinLobby(Args(R"([{"count":3,"users":{}}])"));
    shm.OnReconnectionData(Args(R"([{"isResultShown":true,"ans":[]}])"));
    EXPECT_EQ(data->GetHostID(), "h");
    EXPECT_TRUE(popups.hostNotices.empty());

    // A rejoin forgets that the host was away: the server says it again if it still is.
    data->SetHostAway(true);
    shm.OnReconnectionData(Args(R"([{"isResultShown":true,"host":"h","ans":[]}])"));
    EXPECT_FALSE(data->IsHostAway());
}

TEST_F(HostDispatchTest, BecomingTheHostBehindTheResultArrivedOverlayOffersContinue) {
    shm.CreateRootSocket();
    Connect("S1");
    // A guest who returns to a shown result gets the waiting overlay, the starting point for the
    // hand-over below.
    shm.OnReconnectionData(Args(R"([{"isResultShown":true,"host":"h","ans":[]}])"));
    ASSERT_TRUE(popups.resultArrived);
    // The overlay would keep waiting for a host who is now this player. It has to give way to the
    // popup whose Continue moves the game on; otherwise the room could not reach its next question
    // from here.
    shm.OnHostChangedEvent(Args((R"([{"owner":")" + Me() + R"("}])").c_str()));
    EXPECT_FALSE(popups.resultArrived);
    ASSERT_TRUE(popups.info.has_value());
    EXPECT_EQ(popups.info->text, "Reconnected!, Tap on continue to proceed");
    popups.PressButton1();
    EXPECT_EQ(Eng(0)->sent.back(), R"(2["changeQuestion"])");

    // Without the overlay (the result screen shows) the screens' own Continue does it.
    popups = FakePopups{};
    data->SetHostID("h");
    Result();
    shm.OnHostChangedEvent(Args((R"([{"owner":")" + Me() + R"("}])").c_str()));
    EXPECT_FALSE(popups.info.has_value());
}

// ---- Server errors -----------------------------------------------------------------------

TEST_F(DispatchTest, ServerErrorsByCode) {
    // A null popup means that the error is swallowed. The host flag decides whose id is stored as
    // the host before the error is handled.
    struct Case { const char* error; bool host; const char* popup; };
    // The code alone decides: the same 404 and message give one text to the host and another to a
    // guest, and an error with a message but no code shows nothing. 500 and 400 share the general
    // text, while 423 and 409 have their own whoever is hosting.
    const Case cases[] = {
        {R"({})", false, nullptr},
        {R"({"code":0,"message":"fine"})", false, nullptr},
        {R"({"code":-5152})", true, nullptr},
        {R"({"message":"timeout"})", false, nullptr},
        {R"({"code":"404"})", false, nullptr},  // undecodable: swallowed
        {R"({"code":404,"message":"gone"})", true, "BattleFinishHost"},
        {R"({"code":404,"message":"gone"})", false, "BattleFinishLast"},
        {R"({"code":500,"message":"boom"})", false, "Something went wrong!"},
        {R"({"code":400})", true, "Something went wrong!"},
        {R"({"code":423,"message":"removed"})", false, "KICKED_BY_HOST"},
        {R"({"code":409,"message":"This player is already playing on another device"})", false, "SEAT_TAKEN"},
        {R"({"code":409})", true, "SEAT_TAKEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A fresh fake for each case, so a popup left by the previous row cannot satisfy this one.
        popups = FakePopups{};
        data->SetHostID(c.host ? Me() : "someone else");
        shm.HandleServerError(SocketJson::parse(c.error));
        if (!c.popup) {
            EXPECT_FALSE(popups.info.has_value());
            continue;
        }
        ASSERT_TRUE(popups.info.has_value());
        EXPECT_EQ(popups.info->text, c.popup);
        EXPECT_EQ(popups.info->button1, "Close");
    }
}

TEST_F(DispatchTest, ErrorPopupsForGuestsEndOnThePlayerEntryScreen) {
    for (const char* error : {R"({"code":404})", R"({"code":500})", R"({"code":409})", R"({"code":423})"}) {
        nav.calls.clear();
        data->SetHostID("someone else");
        popups.noInternet = true;
        shm.HandleServerError(SocketJson::parse(error));
        // Runs the action stored with the popup. It must both close the popup and navigate exactly
        // once, since the whole list of calls is compared.
        popups.PressButton1();
        EXPECT_FALSE(popups.infoVisible);
        EXPECT_EQ(nav.calls, std::vector<std::string>{"ShowEnterPlayerView"}) << error;
    }
    EXPECT_FALSE(popups.noInternet) << "404 and 423 hide the no-internet popup";
}

// An error that answers a request the loader waits for (theme tap, create, join) must not leave
// the loader over the popup: it takes every tap, and the popup could never be closed.
TEST_F(DispatchTest, EveryErrorPopupTakesTheLoaderAway) {
    // Both players must be in the roster: the departure of an unknown id raises no popup, and the
    // "owner left" case would then have nothing to check.
    data->AddPlayer(Me(), "Me", "");
    data->AddPlayer("h", "Host", "");
    struct Case {
        const char* name;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"400", [&] { shm.HandleServerError(SocketJson::parse(R"({"code":400,"message":"Unknown level"})")); }},
        {"404 guest", [&] { data->SetHostID("h"); shm.HandleServerError(SocketJson::parse(R"({"code":404})")); }},
        {"404 host", [&] { data->SetHostID(Me()); shm.HandleServerError(SocketJson::parse(R"({"code":404})")); }},
        {"owner left", [&] { data->SetHostID("h"); shm.OnPlayerLeftEvent(Args(R"([{"leftUser":"h","isOwner":true}])")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups.ShowLoader();
        // Hides the popup of the previous case, so the check after raise sees one that this case
        // has put up.
        popups.infoVisible = false;
        c.raise();
        EXPECT_TRUE(popups.infoVisible);
        EXPECT_FALSE(popups.loader);
    }
    // A refused send has nothing to wait for either.
    popups.ShowLoader();
    reachability.SetReachable(false);
    // No socket has been created in this test. The network test refuses the event first, so the
    // popup and the hidden loader do not depend on a connection.
    game.EmitSocketEvent(EmitType::createBattle, nlohmann::ordered_json::object());
    EXPECT_EQ(popups.Text(), "NoInternet");
    EXPECT_FALSE(popups.loader);
}

// ---- Game controller's sends ---------------------------------------------------------------

TEST_F(DispatchTest, NoInternetDropsTheEventAndSaysSo) {
    shm.CreateRootSocket();
    Connect("S1");
    reachability.SetReachable(false);
    // The engine is connected and could take the event, but the network test comes first. The sent
    // list still holds just the CONNECT afterwards.
    game.EmitSocketEvent(EmitType::startBattle);
    EXPECT_EQ(Eng(0)->sent, std::vector<std::string>{"0"});
    ASSERT_TRUE(popups.info.has_value());
    EXPECT_EQ(popups.info->text, "NoInternet");
    EXPECT_EQ(popups.info->button1, "Close");
    EXPECT_FALSE(popups.info->onButton1) << "Close only closes";
    EXPECT_FALSE(popups.info->button2.has_value());

    reachability.SetReachable(true);
    // A list of pairs that each start with text becomes an object in nlohmann's library. The null
    // location is sent as a key of its own and is not left out.
    nlohmann::ordered_json answer = {{"queNo", "3"}, {"votedTo", "a"}, {"location", nullptr}};
    game.EmitSocketEvent(EmitType::answer, answer);
    EXPECT_EQ(Eng(0)->sent.back(), R"(2["answer",{"queNo":"3","votedTo":"a","location":null}])");
}

} // namespace
