/*
 * Carries one namespace's traffic between the application and the Manager. Emits become packets
 * that SendPacket hands to the Manager; packets from the server enter through OnPacket, and events
 * go on through Dispatch to the listeners. Events that arrive before the connect acknowledgement
 * wait in a buffer, while the session number ties each acknowledgement reply to the connection
 * that asked for it. Since a listener may disconnect or destroy the socket, state is updated
 * before listeners run, and a false result from Raise means that no member may be touched any
 * more.
 */
#include "net/socketio/Socket.h"

#include "net/socketio/Manager.h"

namespace socketio {

using json = socketio::Json;

EmitResult AckResponder::Reply(const json& args) const {
    if (!_id) return {EmitStatus::Invalid, "the server asked for no acknowledgement"};
    // The raw pointer may dangle once the socket is destroyed, so the weak pointer is tested
    // first. Dispatch fills all fields together, so a set id also means that _answered is not
    // null.
    if (_alive.expired() || !_socket) return {EmitStatus::NotConnected, "the socket is gone"};
    if (*_answered) return {EmitStatus::Invalid, "acknowledgement already sent"};
    EmitResult r = _socket->SendAck(_session, *_id, args);
    // Marked after a successful send only: a reply refused as too large can be tried again with
    // smaller arguments.
    if (r) *_answered = true;
    return r;
}

Socket::Socket(Manager& manager, std::string nsp, LogSink log, bool debug)
    : _manager(manager), _nsp(std::move(nsp)), _log(std::move(log)), _debug(debug) {}

Socket::~Socket() = default;

// --- listeners

ListenerId Socket::OnConnect(std::function<void(const std::string&)> fn) {
    // All listener lists draw ids from this one counter, so an id belongs to a single list and Off
    // needs no hint about which.
    const ListenerId id = _nextListener++;
    _onConnect.Add(id, std::move(fn));
    return id;
}
ListenerId Socket::OnConnectError(std::function<void(const json&)> fn) {
    const ListenerId id = _nextListener++;
    _onConnectError.Add(id, std::move(fn));
    return id;
}
ListenerId Socket::OnDisconnect(std::function<void(const std::string&)> fn) {
    const ListenerId id = _nextListener++;
    _onDisconnect.Add(id, std::move(fn));
    return id;
}
ListenerId Socket::OnReconnectAttempt(std::function<void(int)> fn) {
    const ListenerId id = _nextListener++;
    _onReconnectAttempt.Add(id, std::move(fn));
    return id;
}
ListenerId Socket::OnReconnect(std::function<void(int)> fn) {
    const ListenerId id = _nextListener++;
    _onReconnect.Add(id, std::move(fn));
    return id;
}
ListenerId Socket::OnReconnectFailed(std::function<void()> fn) {
    const ListenerId id = _nextListener++;
    _onReconnectFailed.Add(id, std::move(fn));
    return id;
}
ListenerId Socket::On(const std::string& name, std::function<void(const Event&)> fn) {
    const ListenerId id = _nextListener++;
    _onEvent[name].Add(id, std::move(fn));
    // Remembers the event name behind the id, so that Off can go straight to the right list.
    _eventOfListener[id] = name;
    return id;
}
ListenerId Socket::OnAny(std::function<void(const Event&)> fn) {
    const ListenerId id = _nextListener++;
    _onAny.Add(id, std::move(fn));
    return id;
}

void Socket::Off(ListenerId id) {
    if (auto it = _eventOfListener.find(id); it != _eventOfListener.end()) {
        auto list = _onEvent.find(it->second);
        if (list != _onEvent.end()) list->second.Remove(id);
        _eventOfListener.erase(it);
        return;
    }
    // The chain stops at the first list that reports a removal; an id found nowhere falls through
    // without effect.
    _onConnect.Remove(id) || _onConnectError.Remove(id) || _onDisconnect.Remove(id) ||
        _onReconnectAttempt.Remove(id) || _onReconnect.Remove(id) || _onReconnectFailed.Remove(id) ||
        _onAny.Remove(id);
}

void Socket::OffEvent(const std::string& name) {
    auto list = _onEvent.find(name);
    if (list == _onEvent.end()) return;
    // The list is emptied but its map entry stays: Dispatch may be raising this very list when a
    // listener calls here, and erasing the entry would destroy it under the loop.
    list->second.Clear();
    for (auto it = _eventOfListener.begin(); it != _eventOfListener.end();) {
        if (it->second == name) it = _eventOfListener.erase(it);
        else ++it;
    }
}

void Socket::OffAll() {
    for (auto& [name, list] : _onEvent) list.Clear();
    _eventOfListener.clear();
    _onConnect.Clear();
    _onConnectError.Clear();
    _onDisconnect.Clear();
    _onReconnectAttempt.Clear();
    _onReconnect.Clear();
    _onReconnectFailed.Clear();
    _onAny.Clear();
}

// --- emits

EmitResult Socket::Emit(std::string_view name) { return EmitArgs(name, json::array()); }

// The explicit array keeps an argument that is itself an array whole: [1,2] is sent as one
// argument, [[1,2]], not as two.
EmitResult Socket::Emit(std::string_view name, const json& arg) { return EmitArgs(name, json::array({arg})); }

EmitResult Socket::EmitWithAck(std::string_view name, const json& arg, AckCallback ack) {
    return EmitArgs(name, json::array({arg}), std::move(ack));
}

EmitResult Socket::EmitArgs(std::string_view name, const json& args, AckCallback ack) {
    const std::string n(name);
    // Checked before the connection state, so a reserved name is reported as Invalid even while
    // disconnected.
    if (IsReservedEventName(n)) return {EmitStatus::Invalid, "\"" + n + "\" is a reserved event name"};
    if (!args.is_array()) return {EmitStatus::Invalid, "arguments must be an array"};
    if (!_connected) {
        Log(LogLevel::Info, "emit \"" + n + "\" dropped: not connected");
        return {EmitStatus::NotConnected, "not connected"};
    }
    SocketPacket p;
    p.type = SocketType::Event;
    p.nsp = _nsp;
    // On the wire the name is the first element of the data: "move" with [1,2] becomes
    // ["move",1,2].
    json data = json::array({n});
    for (const auto& a : args) data.push_back(a);
    p.data = std::move(data);
    if (ack) p.id = _nextAckId;
    EmitResult r = SendPacket(p);
    // The callback is stored and the id used up only once the packet was accepted. A refused emit
    // leaves nothing pending, its callback is never called, and the next emit with an ack takes
    // the same id.
    if (r && ack) {
        _acks.emplace(_nextAckId, std::move(ack));
        _nextAckId = _nextAckId >= MAX_ACK_ID ? 0 : _nextAckId + 1;
    }
    if (!r) Log(LogLevel::Warning, "emit \"" + n + "\" refused: " + r.message);
    else if (_debug) Log(LogLevel::Debug, "emit \"" + n + "\" with " + std::to_string(args.size()) + " argument(s)");
    return r;
}

EmitResult Socket::SendPacket(const SocketPacket& packet) {
    const std::string text = packet.Encode();
    switch (_manager.Send(text)) {
    case EngineSendStatus::Sent:
        return {};
    case EngineSendStatus::TooLarge:
        // The extra byte is the Engine.IO packet type that precedes the text in a message.
        return {EmitStatus::TooLarge, "message of " + std::to_string(text.size() + 1) +
                                          " bytes is over the server's limit of " +
                                          std::to_string(_manager.MaxPayload()) + " bytes"};
    case EngineSendStatus::NotOpen:
        break;
    }
    return {EmitStatus::NotConnected, "not connected"};
}

EmitResult Socket::SendAck(std::uint64_t session, std::int64_t id, const json& args) {
    // Being connected is not enough: an event from session 3 answered after a reconnect, in
    // session 4, is refused, because its id means nothing to the new session.
    if (!_connected || session != _session) return {EmitStatus::NotConnected, "the session that asked has ended"};
    if (!args.is_array()) return {EmitStatus::Invalid, "arguments must be an array"};
    SocketPacket p;
    p.type = SocketType::Ack;
    p.nsp = _nsp;
    p.id = id;
    p.data = args;
    return SendPacket(p);
}

void Socket::Connect() { _manager.Open(); }

void Socket::Disconnect() { _manager.Close(); }

// --- from the manager

void Socket::OnEngineOpen() {
    SocketPacket p;
    p.type = SocketType::Connect;
    p.nsp = _nsp;
    if (_manager._options.auth) p.data = *_manager._options.auth;
    const EmitResult r = SendPacket(p);
    if (!r) Log(LogLevel::Warning, "CONNECT not sent: " + r.message);
}

void Socket::OnPacket(SocketPacket& packet) {
    switch (packet.type) {
    case SocketType::Connect:
        OnConnectPacket(packet);
        break;
    case SocketType::Event:
        OnEventPacket(packet);
        break;
    case SocketType::Ack:
        OnAckPacket(packet);
        break;
    case SocketType::ConnectError: {
        // Listeners get an object in every case: a plain string "full" becomes {"message":"full"},
        // and a packet without data gives a null message.
        const json data = packet.data && packet.data->is_object() ? *packet.data
                                                                  : json{{"message", packet.data ? *packet.data : json()}};
        if (_connected) {
            // A connected socket stays connected: a server may send its own error objects in
            // this packet type (the game server does, for a room that is gone) and expects the
            // session to go on.
            Log(LogLevel::Info, "error object from the server");
            ListenerList<const json&>::Raise(_onConnectError, _alive, data);
            return;
        }
        Log(LogLevel::Warning, "connection refused by the server (CONNECT_ERROR)");
        _receiveBuffer.clear();
        // The Manager is told before the listeners run, because a listener may destroy it; the
        // raise is therefore the last step.
        _manager.OnConnectRefused();
        ListenerList<const json&>::Raise(_onConnectError, _alive, data);
        break;
    }
    case SocketType::Disconnect: {
        Log(LogLevel::Info, "server disconnected the socket");
        // Taken before the state is reset, since it chooses the event: a socket that was never
        // connected reports a connect error instead of a disconnect that no connect preceded.
        const bool wasConnected = _connected;
        _manager.OnServerDisconnect();
        _receiveBuffer.clear();
        _connected = false;
        _id.clear();
        _acks.clear();
        if (wasConnected) ListenerList<const std::string&>::Raise(_onDisconnect, _alive, std::string("io server disconnect"));
        else ListenerList<const json&>::Raise(_onConnectError, _alive, json{{"message", "io server disconnect"}});
        break;
    }
    case SocketType::BinaryEvent:
    case SocketType::BinaryAck:
        Log(LogLevel::Warning, "binary packet dropped (this client carries text only)");
        break;
    }
}

void Socket::OnConnectPacket(const SocketPacket& packet) {
    // Going on would raise the session number and so invalidate replies still owed to events of
    // the running session.
    if (_connected) {
        Log(LogLevel::Warning, "second connect acknowledgement ignored");
        return;
    }
    const json* sid = nullptr;
    if (packet.data && packet.data->is_object()) {
        auto it = packet.data->find("sid");
        // Points into the packet, without a copy; an empty sid counts as missing.
        if (it != packet.data->end() && it->is_string() && !it->get_ref<const std::string&>().empty()) sid = &*it;
    }
    if (!sid) {
        // A server of another protocol revision; retrying cannot help.
        Log(LogLevel::Warning, "connect acknowledgement without sid");
        _receiveBuffer.clear();
        _manager.OnConnectRefused();
        ListenerList<const json&>::Raise(_onConnectError, _alive,
                                         json{{"message", "connect acknowledgement without sid"}});
        return;
    }
    _connected = true;
    _id = sid->get<std::string>();
    // Responders handed out in earlier sessions no longer match from here on.
    ++_session;
    _manager.OnSocketConnected();
    Log(LogLevel::Info, "connected to namespace " + _nsp);
    // Local copies, because the connect listeners may destroy the socket and its members with it.
    std::weak_ptr<void> alive = _alive;
    const std::uint64_t session = _session;
    const std::string id = _id;
    if (!ListenerList<const std::string&>::Raise(_onConnect, alive, id)) return;
    // Events that came before the acknowledgement, in their order, after the connect listeners
    // have seen the new sid.
    while (!_receiveBuffer.empty() && _connected && session == _session) {
        // Moved out and popped before delivery, because a listener that disconnects clears the
        // buffer and would invalidate a reference into it.
        SocketPacket p = std::move(_receiveBuffer.front());
        _receiveBuffer.pop_front();
        if (!Dispatch(p)) return;
    }
}

void Socket::OnEventPacket(SocketPacket& packet) {
    if (!_connected) {
        // When full, the newest event is dropped and the oldest are kept: with a limit of 2 and A,
        // B held, C is lost and A, B are delivered in order.
        if (static_cast<int>(_receiveBuffer.size()) >= _manager._options.maxBufferedEvents) {
            Log(LogLevel::Warning, "event before the connect acknowledgement dropped: buffer full");
            return;
        }
        _receiveBuffer.push_back(std::move(packet));
        return;
    }
    Dispatch(packet);
}

// Delivers one event and returns false when the socket did not survive its listeners. The packet
// is used up: ["chat","hi",5] yields the name "chat" and the arguments ["hi",5].
bool Socket::Dispatch(SocketPacket& packet) {
    Event e;
    // The decoder guarantees a non-empty array with the name first; move, do not copy.
    json& data = *packet.data;
    e.name = std::move(data[0].get_ref<std::string&>());
    data.erase(data.begin());
    e.args = std::move(data);
    if (packet.id) {
        e.ack._socket = this;
        e.ack._alive = _alive;
        e.ack._session = _session;
        e.ack._id = packet.id;
        // Shared by all copies of the responder, so a reply through one copy blocks the others.
        e.ack._answered = std::make_shared<bool>(false);
    }
    if (_debug) Log(LogLevel::Debug, "event \"" + e.name + "\" with " + std::to_string(e.args.size()) + " argument(s)");
    std::weak_ptr<void> alive = _alive;
    if (!ListenerList<const Event&>::Raise(_onAny, alive, e)) return false;
    // Looked up after the catch-all listeners have run, so a listener that one of them adds for
    // this name is found.
    auto it = _onEvent.find(e.name);
    if (it == _onEvent.end()) {
        if (_onAny.Empty()) Log(LogLevel::Warning, "event \"" + e.name.substr(0, 40) + "\" has no listener; dropped");
        return true;
    }
    return ListenerList<const Event&>::Raise(it->second, alive, e);
}

void Socket::OnAckPacket(const SocketPacket& packet) {
    if (!packet.id) {
        Log(LogLevel::Warning, "acknowledgement without id dropped");
        return;
    }
    auto it = _acks.find(*packet.id);
    if (it == _acks.end()) {
        Log(LogLevel::Warning, "acknowledgement " + std::to_string(*packet.id) + " matches no emit; dropped");
        return;
    }
    // Moved out and erased before the call: the callback may disconnect, which clears the map, or
    // destroy the socket. It also runs once at most, since a repeated acknowledgement finds no
    // entry.
    AckCallback cb = std::move(it->second);
    _acks.erase(it);
    if (cb) cb(packet.EventArgs());
}

void Socket::OnSessionLost(const std::string& lostReason) {
    const std::string reason = lostReason;  // a listener may end what the reference points into
    _receiveBuffer.clear();
    if (!_acks.empty()) Log(LogLevel::Info, std::to_string(_acks.size()) + " pending acknowledgement(s) forgotten");
    // Pending callbacks are discarded without being called, so an emitter learns of the loss
    // through the disconnect event.
    _acks.clear();
    if (_connected) {
        _connected = false;
        _id.clear();
        ListenerList<const std::string&>::Raise(_onDisconnect, _alive, reason);
        return;
    }
    ListenerList<const json&>::Raise(_onConnectError, _alive, json{{"message", reason}});
}

void Socket::OnClientClose() {
    _receiveBuffer.clear();
    _acks.clear();
    // Closing before the connect acknowledgement raises no event, unlike a lost session, which
    // reports a connect error.
    if (!_connected) return;
    _connected = false;
    _id.clear();
    ListenerList<const std::string&>::Raise(_onDisconnect, _alive, std::string("io client disconnect"));
}

// These three pass on the result of Raise, so the caller can tell whether it may go on using the
// socket.
bool Socket::RaiseReconnectAttempt(int attempt) { return ListenerList<int>::Raise(_onReconnectAttempt, _alive, attempt); }
bool Socket::RaiseReconnect(int attempt) { return ListenerList<int>::Raise(_onReconnect, _alive, attempt); }
bool Socket::RaiseReconnectFailed() { return ListenerList<>::Raise(_onReconnectFailed, _alive); }

} // namespace socketio
