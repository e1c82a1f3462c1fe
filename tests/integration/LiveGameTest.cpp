// A short game against the reference server through SocketHandlerManager and our Socket.IO
// client on a real connection: the host creates a room, bots join, the game starts, and the
// server is killed and started again mid-question; the client reconnects by itself, asks to
// rejoin, and is put back into the same running question, where its vote still counts.
#include "net/dispatch/SocketHandlerManager.h"

#include "app/core/PreferenceHelper.h"
#include "net/protocol/SocketPayloads.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakePreferences.h"
#include "platform/fakes/FakeReachability.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/GameFakes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "live_game_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop until the condition holds or the time is up (real time: a real server).
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The reference server as a child process on a fixed port and data folder, so a restart comes
// back where the players expect it.
class ReferenceServer {
public:
    ReferenceServer(quint16 port, QString dataDir) : _port(port), _dataDir(std::move(dataDir)) {}
    ~ReferenceServer() { Kill(); }

    bool Start() {
        _process = std::make_unique<QProcess>();
        _process->setProcessChannelMode(QProcess::MergedChannels);
        _process->setWorkingDirectory(WHOVOTE_SERVER_DIR);
        _process->start(NODE_PROGRAM, {".", "--port", QString::number(_port), "--data-dir", _dataDir,
                                        "--bots", "2", "--bot-delay", "200", "--bot-gap", "100",
                                        "--bot-vote-delay", "100000", "--min-players", "3",
                                        "--time-limit", "60000", "--questions", "2", "--grace", "60000"});
        if (!_process->waitForStarted(10000)) return false;
        return RunUntil([this] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, _port);
            return probe.waitForConnected(100);
        }, 20000);
    }
    // As a crash would: no chance to save anything beyond what it already made durable.
    void Kill() {
        if (!_process) return;
        _process->kill();
        _process->waitForFinished(5000);
        _log += _process->readAll();
        _process.reset();
    }
    QByteArray Log() { if (_process) _log += _process->readAll(); return _log; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

private:
    quint16 _port;
    QString _dataDir;
    std::unique_ptr<QProcess> _process;
    QByteArray _log;
};

// Stands in for ViewManager where the dispatcher expects it to store the host's PIN.
class RecordingNavigation : public FakeNavigation {
public:
    void ShowJoinGameView(const std::optional<std::string>& pin) override {
        FakeNavigation::ShowJoinGameView(pin);
        if (pin && DataManager::Instance) DataManager::Instance->SetRoomPin(*pin);
    }
    int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

TEST(LiveGame, ServerRestartMidQuestionPutsThePlayerBackIntoTheSameQuestion) {
    App();
    QTemporaryDir dataDir;
    ReferenceServer server(FreePort(), dataDir.path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();

    platform::FakeDevice device;
    device.deviceId = "1234abcd-0000-4000-8000-00000000beef";
    platform::FakePreferences prefs;
    platform::FakeReachability reachability{true};
    PreferenceHelper::GetInstance().SetStore(&prefs);
    prefs.SetString("PREF_LANG_APP", "en");
    DataManager data(device);
    GameManager game;
    GameManager::Instance = &game;
    SocketHandlerManager shm;
    SocketHandlerManager::Instance = &shm;
    RecordingNavigation nav;
    FakePopups popups;
    FakeGameAnalytics analytics;
    game.SetServices({&reachability, &popups, &shm, &nav, &analytics});
    SocketHandlerManager::Services services;
    services.popups = &popups;
    services.navigation = &nav;
    services.analytics = &analytics;
    services.socketUrl = server.Url().toStdString();
    shm.SetServices(services);

    std::vector<std::string> joined;
    auto joinSub = SocketHandlerManager::OnPlayerJoin.Subscribe(
        [&](const std::string& id, const std::string& name, const std::string& profile) {
            joined.push_back(id);
            data.AddPlayer(id, name, profile);  // the lobby's job
        });

    // Player entry adds the own player; the theme tap makes it the host and creates the room.
    data.AddPlayer(data.GetCurrentPlayerID(), "Host", "");
    shm.CreateRootSocket();
    ASSERT_TRUE(RunUntil([&] { return !shm.CurrentSID().empty(); }, 30000)) << server.Log().toStdString();
    // connectData is its own packet after the namespace's connect; it may come in a later read.
    EXPECT_TRUE(RunUntil([&] { return game.GetMinPlayers() != 0; }, 20000)) << "no connectData";
    EXPECT_EQ(game.GetMinPlayers(), 3) << "connectData";
    data.SetHostID(data.GetCurrentPlayerID());
    game.EmitSocketEvent(EmitType::createBattle, SocketPayloads::CreateBattle("Host", "", "en", "mild", "friends"));
    ASSERT_TRUE(RunUntil([&] { return !data.GetRoomPin().empty(); }, 20000)) << server.Log().toStdString();
    EXPECT_EQ(data.GetRoomPin().size(), 6u);
    ASSERT_TRUE(RunUntil([&] { return joined.size() == 2; }, 20000)) << "bots join the lobby";

    game.EmitSocketEvent(EmitType::startBattle);
    ASSERT_TRUE(RunUntil([&] { return data.GetQuestionNumber() == "1" && !nav.calls.empty() &&
                                      nav.calls.back().rfind("Show", 0) == 0 && nav.calls.back().find("Mode") != std::string::npos; },
                         20000)) << server.Log().toStdString();
    EXPECT_EQ(data.GetHostID(), data.GetCurrentPlayerID());
    EXPECT_EQ(data.GetTotalQuestions(), 2);
    EXPECT_EQ(game.GetTimeLimitPerQuestion(), 60);
    const std::string screen = nav.calls.back();
    const std::string startedAt = data.GetQuestionStartedAt();
    const std::string firstSid = shm.CurrentSID();
    const size_t navBefore = nav.calls.size();

    // The server dies mid-question and comes back on the same port with its journal.
    server.Kill();
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    ASSERT_TRUE(RunUntil([&] { return nav.calls.size() > navBefore; }, 30000))
        << "no reconnectionData after the restart\n" << server.Log().toStdString();
    EXPECT_NE(shm.CurrentSID(), firstSid) << "a new session";
    EXPECT_EQ(nav.calls.back(), screen) << "back on the same question's screen";
    EXPECT_EQ(data.GetQuestionNumber(), "1");
    EXPECT_EQ(data.GetQuestionStartedAt(), startedAt) << "the question's time counts from its original start";
    EXPECT_NE(DataManager::reconnectionTime, DataManager::RECONNECTION_TIME_NONE);

    // Still a live question: our vote is accepted and comes back to the room as "votesCasted".
    std::vector<std::string> votes;
    auto voteSub = SocketHandlerManager::OnVoteCasted.Subscribe(
        [&](const std::string& voter, const std::string& to) { votes.push_back(voter + ">" + to); });
    auto battleSub = SocketHandlerManager::OnBattleVoteCasted.Subscribe(
        [&](const std::string& voter, const std::string& to, Vector2Data) { votes.push_back(voter + ">" + to); });
    std::string votedTo = joined.front();
    std::optional<Vector2Data> location;
    if (screen == "ShowBattleMode") {
        ASSERT_EQ(data.GetBattlePlayers().size(), 2u);
        votedTo = data.GetBattlePlayers().front();
        location = Vector2Data{120.0f, -40.0f};
    }
    game.EmitSocketEvent(EmitType::answer, SocketPayloads::Answer(1, votedTo, location));
    EXPECT_TRUE(RunUntil([&] { return !votes.empty(); }, 20000)) << server.Log().toStdString();
    if (!votes.empty()) { EXPECT_EQ(votes.front(), data.GetCurrentPlayerID() + ">" + votedTo); }
    EXPECT_FALSE(popups.info.has_value()) << "no error popup on the way: " << (popups.info ? popups.info->text : "");

    shm.DisconnectRootAndCloseSocket();
    QCoreApplication::processEvents();
    GameManager::Instance = nullptr;
    SocketHandlerManager::Instance = nullptr;
    PreferenceHelper::GetInstance().SetStore(nullptr);
    DataManager::reconnectionTime = DataManager::RECONNECTION_TIME_NONE;
}

} // namespace
