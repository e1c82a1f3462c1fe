#pragma once

#include <memory>
#include <string>

#include <QPointer>

#include "net/socketio/Backoff.h"
#include "net/socketio/Engine.h"
#include "net/socketio/ManagerOptions.h"
#include "net/socketio/Socket.h"

class QTimer;

namespace socketio {

// A Socket.IO client connection: the Engine.IO session under it, the reconnection policy, and
// the socket of its namespace (Root()).
//
//   socketio::ManagerOptions options;
//   options.address = QUrl("https://game.example:3000");
//   options.query = {{"user_id", playerId}};
//   options.timeoutMs = 60000;
//   options.reconnectionDelayMs = options.reconnectionDelayMaxMs = 1000;
//   auto manager = std::make_unique<socketio::Manager>(options);
//   manager->Root().OnConnect([](const std::string& sid) { ... });
//   manager->Root().On<int>("connectData", [](const int& n) { ... });
//   manager->Root().Emit("joinBattle", socketio::Json{{"roomCode", pin}});
//   manager->Close();  // or just destroy it
//
// With autoConnect the first attempt starts from the event loop, so listeners added right
// after construction see everything. Each attempt is a fresh Engine.IO session; one timer
// schedules the next attempt. A server DISCONNECT, a CONNECT_ERROR or the client's own close
// stop reconnection; transport loss, ping timeout, parse errors and failed attempts do not.
class Manager {
public:
    explicit Manager(ManagerOptions options);
    // Tests: sessions from a scripted engine.
    Manager(ManagerOptions options, EngineFactory factory);
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    Socket& Root() { return *_socket; }

    void Open();   // same as Root().Connect()
    void Close();  // same as Root().Disconnect()

    enum class State { Closed, Opening, Open, Reconnecting };
    State GetState() const { return _state; }
    // "websocket" or "polling" while a session is open, empty otherwise.
    QString TransportName() const;
    const ManagerOptions& Options() const { return _options; }

private:
    friend class Socket;

    void StartAttempt();
    void OnEngineOpen(std::uint64_t attempt, const Handshake& handshake);
    void OnEngineMessage(std::uint64_t attempt, std::string_view text);
    void OnEngineClose(std::uint64_t attempt, const std::string& reason, const std::string& description);
    void OnConnectTimeout();
    void OnReconnectTimer();
    void RetireEngine();
    // The session is over for a reason other than the client's close.
    void SessionLost(const std::string& reason);
    void Reconnect();
    // From the socket.
    void OnSocketConnected();
    void OnConnectRefused();
    void OnServerDisconnect();
    EngineSendStatus Send(const std::string& packet);
    std::int64_t MaxPayload() const { return _engine ? _engine->MaxPayload() : 0; }
    void Log(LogLevel level, const std::string& message) const {
        if (_log) _log(level, message);
    }

    ManagerOptions _options;
    EngineFactory _factory;
    LogSink _log;
    EngineConfig _engineConfig;
    std::unique_ptr<Socket> _socket;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    State _state = State::Closed;
    QPointer<Engine> _engine;
    std::uint64_t _attempt = 0;  // numbers the sessions: a retired one can never speak for the current
    Backoff _backoff;
    bool _reconnecting = false;  // inside a run of reconnection attempts
    bool _skipReconnect = false;
    QTimer* _reconnectTimer = nullptr;
    QTimer* _connectTimer = nullptr;
    QTimer* _autoConnect = nullptr;
};

} // namespace socketio
