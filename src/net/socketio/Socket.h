#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "net/socketio/Json.h"

#include "net/socketio/Emit.h"
#include "net/socketio/ListenerList.h"
#include "net/socketio/Log.h"
#include "net/socketio/SocketPacket.h"

namespace socketio {

class Manager;
class Socket;

// The server asked for an acknowledgement of an event: call Reply() once, with any number of
// arguments. Copies share the "answered" state. Replies after the session that asked has ended
// (or after the socket is gone) are refused, never sent on a newer session.
class AckResponder {
public:
    AckResponder() = default;
    bool Requested() const { return _id.has_value(); }
    std::optional<std::int64_t> Id() const { return _id; }
    EmitResult Reply(const socketio::Json& args = socketio::Json::array()) const;

private:
    friend class Socket;
    Socket* _socket = nullptr;
    std::weak_ptr<void> _alive;
    std::uint64_t _session = 0;
    std::optional<std::int64_t> _id;
    std::shared_ptr<bool> _answered;
};

// One event from the server: its name, its arguments (always an array, of any length) and,
// when the server asked for one, the means to acknowledge it.
struct Event {
    std::string name;
    socketio::Json args = socketio::Json::array();
    AckResponder ack;
};

using AckCallback = std::function<void(const socketio::Json& args)>;

// The socket of one namespace (the root "/" for the game), owned by its Manager. Listeners and
// emits run on the thread of the Qt event loop that drives the Manager (the UI thread); there
// are no locks. A listener may call anything here, Disconnect() included, and may even destroy
// the Manager: nothing is called back afterwards.
class Socket {
public:
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket();

    // --- lifecycle
    // sid: the Socket.IO id from the connect acknowledgement (not the Engine.IO session id).
    ListenerId OnConnect(std::function<void(const std::string& sid)> fn);
    // data: the object of a CONNECT_ERROR packet, or of an error object (type 4) the server sent
    // on a connected socket, or {"message": "..."} for a failure with no such packet ("timeout",
    // "websocket error", "xhr poll error", "transport close", ...).
    ListenerId OnConnectError(std::function<void(const socketio::Json& data)> fn);
    // reason: "io server disconnect", "io client disconnect", "transport close",
    // "transport error", "ping timeout" or "parse error".
    ListenerId OnDisconnect(std::function<void(const std::string& reason)> fn);
    ListenerId OnReconnectAttempt(std::function<void(int attempt)> fn);
    ListenerId OnReconnect(std::function<void(int attempt)> fn);
    ListenerId OnReconnectFailed(std::function<void()> fn);

    // --- events
    ListenerId On(const std::string& name, std::function<void(const Event&)> fn);
    // Typed: the first argument decoded as T (socketio::Json from_json); an event whose first
    // argument is missing or does not decode is logged and not delivered to this listener.
    template <class T>
    ListenerId On(const std::string& name, std::function<void(const T&)> fn);
    // Every event, before the listeners of its name.
    ListenerId OnAny(std::function<void(const Event&)> fn);
    void Off(ListenerId id);
    void OffEvent(const std::string& name);
    void OffAll();  // event listeners and lifecycle listeners

    // --- emits
    // While the socket is not connected an emit is dropped with a log line and reported as
    // NotConnected; nothing is queued for a later session. The server rebuilds a returning
    // player's state from the reconnection handshake, and a stale event replayed into a newer
    // game state (a vote for an old question, a second "start") does more harm than a lost one;
    // the caller sees the status and decides.
    EmitResult Emit(std::string_view name);
    EmitResult Emit(std::string_view name, const socketio::Json& arg);
    EmitResult EmitWithAck(std::string_view name, const socketio::Json& arg, AckCallback ack);
    // args: an array, each element one argument. With an ack callback the server is asked for an
    // acknowledgement; a pending ack is forgotten when its session ends.
    EmitResult EmitArgs(std::string_view name, const socketio::Json& args, AckCallback ack = {});

    void Connect();     // after any disconnect; no-op while connected, connecting or retrying
    void Disconnect();  // sends DISCONNECT, closes the session, cancels a pending reconnection

    bool Connected() const { return _connected; }
    const std::string& Id() const { return _id; }
    const std::string& Namespace() const { return _nsp; }

private:
    friend class Manager;
    friend class AckResponder;

    Socket(Manager& manager, std::string nsp, LogSink log, bool debug);

    // From the Manager.
    void OnEngineOpen();
    void OnPacket(SocketPacket& packet);  // consumes the packet's data
    void OnSessionLost(const std::string& reason);
    void OnClientClose();
    bool RaiseReconnectAttempt(int attempt);
    bool RaiseReconnect(int attempt);
    bool RaiseReconnectFailed();

    void OnConnectPacket(const SocketPacket& packet);
    void OnEventPacket(SocketPacket& packet);
    void OnAckPacket(const SocketPacket& packet);
    bool Dispatch(SocketPacket& packet);
    EmitResult SendPacket(const SocketPacket& packet);
    EmitResult SendAck(std::uint64_t session, std::int64_t id, const socketio::Json& args);
    void Log(LogLevel level, const std::string& message) const {
        if (_log) _log(level, message);
    }

    Manager& _manager;
    std::string _nsp;
    LogSink _log;
    bool _debug;  // per-event debug lines cost string building: only when someone listens
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    bool _connected = false;
    std::string _id;
    std::uint64_t _session = 0;  // changes with every connect acknowledgement
    std::deque<SocketPacket> _receiveBuffer;
    std::int64_t _nextAckId = 0;
    std::map<std::int64_t, AckCallback> _acks;

    ListenerId _nextListener = 1;
    ListenerList<const std::string&> _onConnect;
    ListenerList<const socketio::Json&> _onConnectError;
    ListenerList<const std::string&> _onDisconnect;
    ListenerList<int> _onReconnectAttempt;
    ListenerList<int> _onReconnect;
    ListenerList<> _onReconnectFailed;
    ListenerList<const Event&> _onAny;
    std::map<std::string, ListenerList<const Event&>> _onEvent;
    std::unordered_map<ListenerId, std::string> _eventOfListener;
};

template <class T>
ListenerId Socket::On(const std::string& name, std::function<void(const T&)> fn) {
    return On(name, [this, name, fn = std::move(fn)](const Event& e) {
        if (e.args.empty()) {
            Log(LogLevel::Warning, "event \"" + name + "\" without an argument: not delivered to a typed listener");
            return;
        }
        std::optional<T> value;
        try {
            value = e.args[0].get<T>();
        } catch (const socketio::Json::exception& ex) {
            Log(LogLevel::Warning, "event \"" + name + "\": argument does not decode (" + ex.what() + ")");
            return;
        }
        fn(*value);
    });
}

} // namespace socketio
