// The Socket.IO layer (Manager + Socket) against a scripted engine: connect acknowledgement,
// buffering, emits and acks, error packets, reconnection decisions, and re-entrant callbacks.
// Timers here are zero-delay and run by processing events: no real time passes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "FakeEngine.h"
#include "net/socketio/Manager.h"

using namespace socketio;
using json = socketio::Json;

namespace {

// Qt keeps references to argc and argv for as long as the application object lives, so both are
// static rather than locals. The application is created on the first call and is not deleted, so
// the tests in this process share one instance.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "socketio_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// A zero-delay timer can start another one when it fires, so a single pass may not reach the end
// of a chain; five rounds do for these tests. Deferred deletes are sent by hand because
// processEvents() leaves them posted when no event loop is running, and engines released with
// deleteLater() would then stay alive.
void RunEvents() {
    App();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Each test drives one manager through fake engines and then compares `trace`, which puts the
// calls of different listeners into a single order. A test usually calls Make(), then Connect(),
// then acts as the server through Eng(i).
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }

    // Builds the manager; every session it opens becomes a FakeEngine in `engines`.
    void Make(ManagerOptions options = {}) {
        if (options.address.isEmpty()) options.address = QUrl(QStringLiteral("http://127.0.0.1:1"));
        options.timeoutMs = 0;  // no real-time deadline in these tests
        // With both delays at zero a retry is due the next time events are processed, so
        // RunEvents() is enough to reach it. These assignments come after the caller's options and
        // override whatever a test put there.
        options.reconnectionDelayMs = 0;
        options.reconnectionDelayMaxMs = 0;
        // The message is a view, so it is copied into a string of its own before it is stored for
        // later checks.
        options.log = [this](LogLevel, std::string_view m) { logs.emplace_back(m); };
        // The manager calls this factory for every session it opens. The raw pointer goes back to
        // the manager and the fixture keeps a QPointer, which turns null once the engine is
        // deleted; a test must therefore call Eng(i) again after events instead of holding on to
        // the pointer.
        manager = std::make_unique<Manager>(options, [this](const EngineConfig& c, socketio::Engine::Callbacks cb) -> socketio::Engine* {
            auto* e = new FakeEngine(c, std::move(cb));
            engines.push_back(e);
            return e;
        });
        Socket& s = manager->Root();
        s.OnConnect([this](const std::string& sid) { trace.push_back("connect " + sid); });
        s.OnConnectError([this](const json& d) { trace.push_back("connect_error " + d.dump()); });
        s.OnDisconnect([this](const std::string& r) { trace.push_back("disconnect " + r); });
        s.OnReconnectAttempt([this](int n) { trace.push_back("reconnect_attempt " + std::to_string(n)); });
        s.OnReconnect([this](int n) { trace.push_back("reconnect " + std::to_string(n)); });
        s.OnReconnectFailed([this] { trace.push_back("reconnect_failed"); });
        // The recorded arguments are the array without the event name: the packet 2["first",1]
        // becomes "event first [1]", and an event without arguments ends in [].
        s.OnAny([this](const Event& e) { trace.push_back("event " + e.name + " " + e.args.dump()); });
    }

    // Null means either that session i was not opened or that its engine has been deleted. A test
    // that has to tell the two apart looks at engines.size().
    FakeEngine* Eng(size_t i) { return i < engines.size() ? engines[i].data() : nullptr; }

    // Opens the session i and acknowledges the CONNECT with the given sid.
    void Connect(size_t i, const std::string& sid) {
        // The events come first because both the automatic connect and a zero-delay retry create
        // their engine from the event loop. A failed ASSERT here leaves this helper but not the
        // test that called it.
        RunEvents();
        ASSERT_NE(Eng(i), nullptr);
        Eng(i)->ServerOpen();
        // The leading 0 is the CONNECT packet type. The sid is pasted in without escaping, so it
        // must not contain quotes or backslashes.
        Eng(i)->ServerSends(R"(0{"sid":")" + sid + R"("})");
    }

    // Held by pointer so that a test can destroy the manager at a chosen moment, even from inside
    // one of its own listeners.
    std::unique_ptr<Manager> manager;
    // Indexed in the order the sessions were opened. Entries stay when their engine is deleted, so
    // the size counts sessions opened, failed attempts included.
    std::vector<QPointer<FakeEngine>> engines;
    std::vector<std::string> trace;
    std::vector<std::string> logs;
};

TEST_F(SocketTest, AutoConnectWaitsForTheEventLoopThenSendsConnectWithAuth) {
    ManagerOptions o;
    o.auth = json{{"token", "secret-token"}};
    Make(o);
    EXPECT_TRUE(engines.empty());  // listeners added after construction see everything
    RunEvents();
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_TRUE(Eng(0)->opened);
    Eng(0)->ServerOpen();
    // The auth object follows the packet type directly, with no namespace, because the root
    // namespace is left out on the wire.
    EXPECT_EQ(Eng(0)->sent, std::vector<std::string>{R"(0{"token":"secret-token"})"});
    Eng(0)->ServerSends(R"(0{"sid":"S1"})");
    EXPECT_TRUE(manager->Root().Connected());
    EXPECT_EQ(manager->Root().Id(), "S1");
    EXPECT_EQ(trace, std::vector<std::string>{"connect S1"});
    // The token has just been sent to the server, and the same string must not turn up in any log
    // line written along the way.
    for (const auto& line : logs) EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
}

TEST_F(SocketTest, NamespaceFromTheAddressPathAndQueryFromBoth) {
    ManagerOptions o;
    o.address = QUrl(QStringLiteral("http://127.0.0.1:1/admin?a=1"));
    o.query = {{QStringLiteral("user_id"), QStringLiteral("p_1")}};
    Make(o);
    RunEvents();
    ASSERT_EQ(engines.size(), 1u);
    // The /admin in the address names the Socket.IO namespace, not the HTTP path, so the engine
    // still gets the default path.
    EXPECT_EQ(Eng(0)->config.path, QStringLiteral("/socket.io/"));
    // Pairs from the address come before those from the options: index 0 is a=1 and index 1 is
    // user_id=p_1.
    ASSERT_EQ(Eng(0)->config.query.size(), 2u);
    EXPECT_EQ(Eng(0)->config.query[0].first, QStringLiteral("a"));
    EXPECT_EQ(Eng(0)->config.query[1].second, QStringLiteral("p_1"));
    Eng(0)->ServerOpen();
    // Without auth the CONNECT packet ends at the comma that closes the namespace.
    EXPECT_EQ(Eng(0)->sent, std::vector<std::string>{"0/admin,"});
    Eng(0)->ServerSends(R"(2["root only"])");  // another namespace: dropped
    Eng(0)->ServerSends(R"(0/admin,{"sid":"A1"})");
    Eng(0)->ServerSends(R"(2/admin,["hi"])");
    EXPECT_EQ(trace, (std::vector<std::string>{"connect A1", "event hi []"}));
}

TEST_F(SocketTest, EventsBeforeTheAcknowledgementAreHeldThenDeliveredInOrder) {
    Make();
    RunEvents();
    Eng(0)->ServerOpen();
    // The session is open but its CONNECT is not yet acknowledged. Delivering now would let a
    // listener see an event before "connect", so the trace must stay empty until the sid arrives.
    Eng(0)->ServerSends(R"(2["first",1])");
    Eng(0)->ServerSends(R"(2["second"])");
    EXPECT_TRUE(trace.empty());
    Eng(0)->ServerSends(R"(0{"sid":"S1"})");
    EXPECT_EQ(trace, (std::vector<std::string>{"connect S1", "event first [1]", "event second []"}));
}

TEST_F(SocketTest, EmitsWhileDisconnectedAreDroppedNotQueued) {
    Make();
    // No session exists yet. Had this emit been queued, it would appear as a second packet after
    // the CONNECT checked below.
    EXPECT_EQ(manager->Root().Emit("early").status, EmitStatus::NotConnected);
    Connect(0, "S1");
    EXPECT_EQ(Eng(0)->sent.size(), 1u);  // just the CONNECT
    Eng(0)->ServerDrops();
    EXPECT_EQ(manager->Root().Emit("during", json{{"a", 1}}).status, EmitStatus::NotConnected);
    RunEvents();
    ASSERT_NE(Eng(1), nullptr);
    Eng(1)->ServerOpen();
    Eng(1)->ServerSends(R"(0{"sid":"S2"})");
    // The second session carries its own CONNECT and nothing else, so the emit made between the
    // two sessions was not replayed either.
    EXPECT_EQ(Eng(1)->sent, std::vector<std::string>{"0"});
}

TEST_F(SocketTest, EmitShapesAndRefusals) {
    Make();
    Connect(0, "S1");
    Socket& s = manager->Root();
    EXPECT_TRUE(s.Emit("none"));
    EXPECT_TRUE(s.Emit("one", json{{"roomCode", "ABC123"}}));
    EXPECT_TRUE(s.Emit("str", "ABC123"));
    // EmitArgs spreads the array into separate arguments after the event name. The nested empty
    // array counts as one argument and arrives as [].
    EXPECT_TRUE(s.EmitArgs("many", json::array({1, "two", json::array()})));
    EXPECT_EQ(s.EmitArgs("bad", json{{"not", "array"}}).status, EmitStatus::Invalid);
    // "disconnect" is a name the client reports itself, so it is refused as an event name even
    // though the call is otherwise well formed.
    EXPECT_EQ(s.Emit("disconnect").status, EmitStatus::Invalid);
    // The 2000 characters are over the limit in force here, and the message has to name that
    // limit, 1000, so that the caller can tell why the emit was refused.
    const EmitResult big = s.Emit("big", std::string(2000, 'x'));
    EXPECT_EQ(big.status, EmitStatus::TooLarge);
    EXPECT_NE(big.message.find("1000"), std::string::npos);
    // Five packets: the CONNECT and the four accepted emits. The three refused ones left nothing
    // on the wire.
    EXPECT_EQ(Eng(0)->sent, (std::vector<std::string>{"0", R"(2["none"])", R"(2["one",{"roomCode":"ABC123"}])",
                                                          R"(2["str","ABC123"])", R"(2["many",1,"two",[]])"}));
    EXPECT_TRUE(s.Connected());  // a refused emit does not touch the session
}

TEST_F(SocketTest, AcksAreMatchedOnceAndForgottenWithTheirSession) {
    Make();
    Connect(0, "S1");
    std::vector<json> answers;
    Socket& s = manager->Root();
    // Ack ids count from 0 and stand between the packet type and the array, so 20["q",1] is an
    // event (2) with id 0, and the next request gets id 1.
    ASSERT_TRUE(s.EmitWithAck("q", 1, [&](const json& a) { answers.push_back(a); }));
    ASSERT_TRUE(s.EmitArgs("q", json::array(), [&](const json& a) { answers.push_back(a); }));
    EXPECT_EQ(Eng(0)->sent[1], R"(20["q",1])");
    EXPECT_EQ(Eng(0)->sent[2], R"(21["q"])");
    // The answers come back in the opposite order, id 1 before id 0. Each goes to the callback of
    // its own id, so `answers` follows arrival and not the order of the emits.
    Eng(0)->ServerSends(R"(31["b"])");
    Eng(0)->ServerSends(R"(30["a",2])");
    Eng(0)->ServerSends(R"(30["again"])");  // answered already: dropped
    EXPECT_EQ(answers, (std::vector<json>{json::array({"b"}), json::array({"a", 2})}));
    // This third request gets id 2. The drop below forgets its callback, so an answer with the
    // same id on the next session finds nothing to call and the count stays at two.
    ASSERT_TRUE(s.EmitWithAck("lost", 1, [&](const json& a) { answers.push_back(a); }));
    Eng(0)->ServerDrops();
    Connect(1, "S2");
    Eng(1)->ServerSends(R"(32["late"])");  // id 2 belonged to the old session
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(SocketTest, ServerAckRequestsAreAnsweredOnceAndNeverOnANewerSession) {
    Make();
    Connect(0, "S1");
    std::vector<AckResponder> asks;
    // The responder is copied out of the event, so the replies below are made after the listener
    // has returned and partly after the session or the socket has gone.
    manager->Root().On("ask", [&](const Event& e) { asks.push_back(e.ack); });
    // In 27 the 2 is the event type and the 7 is the id the server wants answered. The next packet
    // has no id, so its responder reports that no reply was requested.
    Eng(0)->ServerSends(R"(27["ask","q"])");
    Eng(0)->ServerSends(R"(2["ask"])");
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_TRUE(asks[0].Requested());
    EXPECT_FALSE(asks[1].Requested());
    EXPECT_TRUE(asks[0].Reply(json::array({"yes", 1})));
    // A second reply to the same request and a reply nobody asked for are both Invalid. Neither
    // sends anything, so the last packet is still the first reply, type 3 with id 7.
    EXPECT_EQ(asks[0].Reply().status, EmitStatus::Invalid);
    EXPECT_EQ(asks[1].Reply().status, EmitStatus::Invalid);
    EXPECT_EQ(Eng(0)->sent.back(), R"(37["yes",1])");

    Eng(0)->ServerSends(R"(28["ask"])");
    Eng(0)->ServerDrops();
    Connect(1, "S2");
    // The responder belongs to session S1. The socket is connected again by now, yet the reply is
    // refused, because the new session did not ask for it; its engine has sent nothing but the
    // CONNECT.
    EXPECT_EQ(asks[2].Reply().status, EmitStatus::NotConnected);
    EXPECT_EQ(Eng(1)->sent, std::vector<std::string>{"0"});
    manager.reset();
    EXPECT_EQ(asks[2].Reply().status, EmitStatus::NotConnected);  // the socket is gone: no crash
}

TEST_F(SocketTest, ErrorObjectOnAConnectedSocketKeepsTheSession) {
    Make();
    Connect(0, "S1");
    // Packet type 4 is an error. On a connected socket it goes to the connect_error listeners as
    // information, and the events after it keep arriving on the same engine.
    Eng(0)->ServerSends(R"(4{"code":404,"message":"Room not found"})");
    EXPECT_EQ(trace.back(), R"(connect_error {"code":404,"message":"Room not found"})");
    EXPECT_TRUE(manager->Root().Connected());
    EXPECT_FALSE(Eng(0)->closed);
    Eng(0)->ServerSends(R"(2["after"])");
    EXPECT_EQ(trace.back(), "event after []");
}

TEST_F(SocketTest, ConnectErrorWhileConnectingStopsUntilAskedAgain) {
    Make();
    RunEvents();
    Eng(0)->ServerOpen();
    Eng(0)->ServerSends(R"(4{"message":"not allowed","data":{"x":1}})");
    EXPECT_EQ(trace, std::vector<std::string>{R"(connect_error {"message":"not allowed","data":{"x":1}})"}) << "delivered as the server wrote it";
    RunEvents();
    // Unlike a lost transport, a refusal by the server does not start a retry: processing events
    // opens no second engine.
    EXPECT_EQ(engines.size(), 1u);
    EXPECT_EQ(manager->GetState(), Manager::State::Closed);
    // An explicit Connect() opens the new engine during the call itself; no events are processed
    // before the count is checked.
    manager->Root().Connect();
    EXPECT_EQ(engines.size(), 2u);
}

TEST_F(SocketTest, ServerDisconnectDoesNotReconnect) {
    Make();
    Connect(0, "S1");
    // Packet type 1 is the server's DISCONNECT. Reconnection is on by default here, so the single
    // engine after RunEvents() shows that this reason does not start a retry.
    Eng(0)->ServerSends("1");
    EXPECT_EQ(trace.back(), "disconnect io server disconnect");
    RunEvents();
    EXPECT_EQ(engines.size(), 1u);
    EXPECT_FALSE(manager->Root().Connected());
}

// One way to lose a session: `lose` acts on the live engine and `reason` is the text the
// disconnect listener must get. In the last two cases the server sends a bad packet, and it is the
// client that has to end the session.
struct LossCase {
    const char* what;
    std::function<void(FakeEngine&)> lose;
    const char* reason;
};

TEST_F(SocketTest, LostSessionsReconnectWithAFreshSessionAndCountFromOne) {
    const LossCase cases[] = {
        {"transport close", [](FakeEngine& e) { e.ServerDrops("transport close"); }, "transport close"},
        {"ping timeout", [](FakeEngine& e) { e.ServerDrops("ping timeout"); }, "ping timeout"},
        {"malformed packet", [](FakeEngine& e) { e.ServerSends(R"(2{"not":"array"})"); }, "parse error"},
        {"unknown type", [](FakeEngine& e) { e.ServerSends("9"); }, "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old entries are dropped so that indexes start at 0 again. Make() then destroys the
        // previous round's manager after the trace was cleared, so the exact comparison below
        // would also catch a listener called by that destruction.
        engines.clear();
        trace.clear();
        Make();
        Connect(0, "S1");
        c.lose(*Eng(0));
        RunEvents();
        // After the events the lost engine may already be deleted or may merely be closed. Either
        // will do; what matters is that it is not left open beside the new one.
        EXPECT_TRUE(Eng(0) == nullptr || Eng(0)->closed);
        ASSERT_EQ(engines.size(), 2u);
        Connect(1, "S2");
        // "reconnect" comes before the new "connect" and carries the number of the attempt that
        // succeeded, which is 1 here.
        EXPECT_EQ(trace, (std::vector<std::string>{"connect S1", std::string("disconnect ") + c.reason,
                                                   "reconnect_attempt 1", "reconnect 1", "connect S2"}));
        // No event of the broken packet reached a listener.
        for (const auto& t : trace) EXPECT_NE(t.rfind("event", 0), 0u) << t;
    }
}

TEST_F(SocketTest, AttemptsRunOutIntoOneReconnectFailed) {
    ManagerOptions o;
    o.reconnectionAttempts = 2;
    Make(o);
    Connect(0, "S1");
    Eng(0)->ServerDrops();
    // Index 0 is the first session, so attempt i is engine i and the count after it is i + 1.
    for (size_t i = 1; i <= 2; ++i) {
        RunEvents();
        ASSERT_EQ(engines.size(), i + 1);
        Eng(i)->ServerDrops("websocket error");  // the attempt fails before OPEN
    }
    RunEvents();
    // One session and two attempts make three engines; the last RunEvents() must not open a
    // fourth.
    EXPECT_EQ(engines.size(), 3u);
    // Each failed attempt reports a connect_error of its own. There is a single "disconnect"
    // because the attempts had no session to lose.
    EXPECT_EQ(trace, (std::vector<std::string>{"connect S1", "disconnect transport close", "reconnect_attempt 1",
                                               R"(connect_error {"message":"websocket error"})", "reconnect_attempt 2",
                                               R"(connect_error {"message":"websocket error"})", "reconnect_failed"}));
}

TEST_F(SocketTest, NoReconnectionWhenSwitchedOff) {
    ManagerOptions o;
    o.reconnection = false;
    Make(o);
    Connect(0, "S1");
    Eng(0)->ServerDrops();
    RunEvents();
    EXPECT_EQ(engines.size(), 1u);
    EXPECT_EQ(trace.back(), "disconnect transport close");
}

TEST_F(SocketTest, ClientDisconnectSendsDisconnectAndCancelsAPendingRetry) {
    Make();
    Connect(0, "S1");
    manager->Root().Disconnect();
    // The engine may already be deleted at this point. The fallback value then makes the
    // comparison hold, so the packet is checked when the engine is still there.
    EXPECT_EQ(Eng(0) ? Eng(0)->sent.back() : std::string("1"), "1");
    EXPECT_EQ(trace.back(), "disconnect io client disconnect");
    RunEvents();
    EXPECT_EQ(engines.size(), 1u);

    manager->Root().Connect();
    Connect(1, "S2");
    Eng(1)->ServerDrops();  // a retry is now pending
    // The session had already ended, so this call reports nothing new and the last trace entry
    // stays "transport close". Its effect is that the pending retry does not open a third engine.
    manager->Root().Disconnect();
    RunEvents();
    EXPECT_EQ(engines.size(), 2u);
    EXPECT_EQ(trace.back(), "disconnect transport close");
}

TEST_F(SocketTest, CloseFromInsideEveryKindOfCallbackIsSafe) {
    // Each callback closes the client when it is hit; nothing else may be called afterwards.
    const char* hooks[] = {"connect", "event", "disconnect", "reconnect_attempt", "connect_error"};
    // Each round runs the same script of connect, two events, a drop and a failed retry, with a
    // single callback closing the manager. Where the script stops therefore depends on the hook.
    for (const char* hook : hooks) {
        SCOPED_TRACE(hook);
        engines.clear();
        trace.clear();
        Make();
        Socket& s = manager->Root();
        const std::string h = hook;
        auto close = [this] { manager->Close(); };
        if (h == "connect") s.OnConnect([close](const std::string&) { close(); });
        if (h == "event") s.On("e", [close](const Event&) { close(); });
        if (h == "disconnect") s.OnDisconnect([close](const std::string&) { close(); });
        if (h == "reconnect_attempt") s.OnReconnectAttempt([close](int) { close(); });
        if (h == "connect_error") s.OnConnectError([close](const json&) { close(); });
        RunEvents();
        Eng(0)->ServerOpen();
        Eng(0)->ServerSends(R"(2["e"])");  // buffered until the acknowledgement
        Eng(0)->ServerSends(R"(2["e"])");
        Eng(0)->ServerSends(R"(0{"sid":"S1"})");
        // With the "connect" and "event" hooks the manager has closed by now, so the engine can be
        // closed or deleted. It is dropped if it is still live.
        if (Eng(0) && !Eng(0)->closed) Eng(0)->ServerDrops();
        RunEvents();
        // This is the step that reaches the "connect_error" hook: the retry's engine fails before
        // it opens.
        if (engines.size() > 1 && Eng(1) && !Eng(1)->closed) Eng(1)->ServerDrops("websocket error");
        RunEvents();
        // The trace must have settled by now. One more run of events adds nothing if no timer or
        // posted call outlived the close.
        const size_t seen = trace.size();
        RunEvents();
        EXPECT_EQ(trace.size(), seen);
        EXPECT_EQ(manager->GetState(), Manager::State::Closed);
        EXPECT_LE(engines.size(), 2u);
    }
}

TEST_F(SocketTest, DestroyingTheManagerInsideAListenerStopsEverything) {
    Make();
    int after = 0;
    // This destroys the socket while it is still going through its listeners. The second "e"
    // listener and the disconnect listener count into `after`, which must stay 0 both on return
    // and after later events.
    manager->Root().On("e", [this](const Event&) { manager.reset(); });
    manager->Root().On("e", [&](const Event&) { ++after; });
    manager->Root().OnDisconnect([&](const std::string&) { ++after; });
    Connect(0, "S1");
    Eng(0)->ServerSends(R"(2["e"])");
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(after, 0);
    RunEvents();
    EXPECT_EQ(after, 0);
}

TEST_F(SocketTest, DestroyingTheManagerWhileARetryIsPendingCallsNothing) {
    Make();
    Connect(0, "S1");
    Eng(0)->ServerDrops();
    const size_t seen = trace.size();
    // The zero-delay retry has been scheduled but has not run. It must go with the manager;
    // otherwise RunEvents() would open a second engine or call a listener.
    manager.reset();
    RunEvents();
    EXPECT_EQ(trace.size(), seen);
    EXPECT_EQ(engines.size(), 1u);
}

TEST_F(SocketTest, ListenersCanRemoveThemselvesAndOthersDuringAnEvent) {
    Make();
    Connect(0, "S1");
    Socket& s = manager->Root();
    std::vector<std::string> calls;
    // Both ids are captured by reference because On() returns them after the lambda has been
    // built; the lambda reads them when the event arrives.
    ListenerId second = 0;
    ListenerId first = 0;
    first = s.On("e", [&](const Event&) {
        calls.push_back("first");
        s.Off(first);
        s.Off(second);
    });
    second = s.On("e", [&](const Event&) { calls.push_back("second"); });
    s.On("e", [&](const Event&) { calls.push_back("third"); });
    Eng(0)->ServerSends(R"(2["e"])");
    Eng(0)->ServerSends(R"(2["e"])");
    // The first event runs "first", which removes itself and "second". "second" is skipped
    // although it was registered when the event began, and "third" still runs. The second event
    // finds "third" alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third"}));
    s.OffEvent("e");
    Eng(0)->ServerSends(R"(2["e"])");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(SocketTest, TypedListenersDecodeTheFirstArgumentOrSkip) {
    Make();
    Connect(0, "S1");
    Socket& s = manager->Root();
    std::vector<int> ints;
    std::vector<std::string> strings;
    // Both listeners hear the same event and each decodes the first argument to its own type. 3
    // reaches `ints`, "ABC123" reaches `strings`, and the event without arguments reaches neither.
    s.On<int>("n", [&](const int& v) { ints.push_back(v); });
    s.On<std::string>("n", [&](const std::string& v) { strings.push_back(v); });
    Eng(0)->ServerSends(R"(2["n",3])");
    Eng(0)->ServerSends(R"(2["n","ABC123"])");
    Eng(0)->ServerSends(R"(2["n"])");
    EXPECT_EQ(ints, std::vector<int>{3});
    EXPECT_EQ(strings, std::vector<std::string>{"ABC123"});
    EXPECT_EQ(trace.size(), 4u);  // connect + three events, all seen by OnAny
}

TEST_F(SocketTest, AnInvalidAddressFailsLikeAnAttemptWithoutReconnecting) {
    ManagerOptions o;
    // The scheme is refused before the engine factory is called, so no engine appears. The failure
    // arrives as a connect_error with a message, just like a transport that could not connect.
    o.address = QUrl(QStringLiteral("ftp://host/"));
    o.reconnection = false;
    Make(o);
    RunEvents();
    EXPECT_TRUE(engines.empty());
    EXPECT_EQ(trace, std::vector<std::string>{R"(connect_error {"message":"invalid address"})"});
}

} // namespace
