/*
 * Runs one Engine.IO session at a time under one Socket and decides what follows when it ends.
 * Open() or the reconnect timer leads to StartAttempt(), which numbers the session and gives the
 * engine callbacks carrying that number; a callback with an old number is dropped. A lost session
 * goes through SessionLost() to Reconnect(), which arms the timer or gives up, while Close() and a
 * refusal set _skipReconnect. Listeners run inside several of these steps and may close, reopen or
 * destroy the Manager, so _alive, _attempt and _state are checked again afterwards.
 */
#include "net/socketio/Manager.h"

#include <algorithm>

#include <QTimer>
#include <QUrlQuery>

#include "net/socketio/EngineSession.h"

namespace socketio {

namespace {

// Timers are deleted from the event loop: the Manager may be destroyed inside one of their
// own timeout callbacks.
void Dispose(QTimer*& timer) {
    // The caller's pointer is cleared too, so a second call does nothing; Open() relies on this
    // when the auto-connect callback has already disposed of the timer.
    if (!timer) return;
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
    timer = nullptr;
}

QTimer* MakeTimer() {
    auto* t = new QTimer();
    t->setSingleShot(true);
    return t;
}

QString NormalizedPath(QString path) {
    if (path.isEmpty()) path = QStringLiteral("/socket.io/");
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/'))) path.append(QLatin1Char('/'));
    return path;
}

} // namespace

Manager::Manager(ManagerOptions options) : Manager(std::move(options), EngineSession::Factory()) {}

Manager::Manager(ManagerOptions options, EngineFactory factory)
    : _options(std::move(options)),
      _factory(std::move(factory)),
      _log(_options.log ? _options.log : DefaultLogSink()),
      _backoff(_options.reconnectionDelayMs, _options.reconnectionDelayMaxMs, _options.randomizationFactor,
               _options.random) {
    // The address's path names the namespace; its query travels with every request.
    std::string nsp = _options.address.path().toStdString();
    // An address with path /game and query a=1 gives namespace "/game" and the query item a=1;
    // both parts are then removed from the engine's address, whose request path comes from the
    // options.
    if (nsp.empty()) nsp = "/";
    _engineConfig.address = _options.address;
    _engineConfig.address.setQuery(QString());
    _engineConfig.address.setPath(QString());
    _engineConfig.path = NormalizedPath(_options.path);
    // The address's items come first, then those of the options; a key present in both is added
    // twice.
    for (const auto& [k, v] : QUrlQuery(_options.address).queryItems(QUrl::FullyDecoded)) _engineConfig.query.emplace_back(k, v);
    for (const auto& kv : _options.query) _engineConfig.query.push_back(kv);
    _engineConfig.transports = _options.transports;
    _engineConfig.upgrade = _options.upgrade;
    _engineConfig.maxIncomingBytes = _options.maxIncomingBytes;
    _engineConfig.log = _log;

    _socket.reset(new Socket(*this, nsp, _log, _options.log ? true : lcSocketIo().isDebugEnabled()));
    _reconnectTimer = MakeTimer();
    _connectTimer = MakeTimer();
    QObject::connect(_reconnectTimer, &QTimer::timeout, [this] { OnReconnectTimer(); });
    QObject::connect(_connectTimer, &QTimer::timeout, [this] { OnConnectTimeout(); });

    const QString scheme = _options.address.scheme().toLower();
    // A bad address is just logged here; StartAttempt() makes the same test and turns it into a
    // failed attempt.
    if (!_options.address.isValid() || _options.address.host().isEmpty() ||
        !(scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ws") ||
          scheme == QLatin1String("wss"))) {
        Log(LogLevel::Warning, "manager: address is not an http(s) or ws(s) URL");
    }
    if (_options.autoConnect) {
        // From the event loop, so that the caller can add listeners first.
        _autoConnect = MakeTimer();
        QObject::connect(_autoConnect, &QTimer::timeout, [this] {
            Dispose(_autoConnect);
            Open();
        });
        _autoConnect->start(0);
    }
}

Manager::~Manager() {
    Dispose(_autoConnect);
    Dispose(_reconnectTimer);
    Dispose(_connectTimer);
    if (_engine) {
        // Leave politely: the server sees the DISCONNECT rather than a dropped transport.
        if (_socket->_connected) Send(SocketPacket{SocketType::Disconnect, _socket->_nsp, {}, {}, 0}.Encode());
        _engine->Close();
    }
    _engine = nullptr;
}

QString Manager::TransportName() const { return _engine && _state == State::Open ? _engine->TransportName() : QString(); }

void Manager::Open() {
    Dispose(_autoConnect);
    // A call while a retry is pending neither starts a second session nor shortens the wait.
    // _skipReconnect is cleared below because an earlier Close() or refusal leaves it set, which
    // would stop retries for the new session.
    if (_state != State::Closed) return;
    _skipReconnect = false;
    StartAttempt();
}

void Manager::StartAttempt() {
    RetireEngine();
    const QString scheme = _options.address.scheme().toLower();
    const bool valid = _options.address.isValid() && !_options.address.host().isEmpty() &&
                       (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                        scheme == QLatin1String("ws") || scheme == QLatin1String("wss"));
    _state = State::Opening;
    // With a timeoutMs of 0 or less the attempt has no time limit. The timer keeps running after
    // the engine opens, until OnSocketConnected() stops it.
    if (_options.timeoutMs > 0) _connectTimer->start(_options.timeoutMs);
    const std::uint64_t attempt = ++_attempt;
    Engine::Callbacks cb;
    cb.onOpen = [this, attempt](const Handshake& h) { OnEngineOpen(attempt, h); };
    cb.onMessage = [this, attempt](std::string_view text) { OnEngineMessage(attempt, text); };
    cb.onClose = [this, attempt](const std::string& reason, const std::string& description) {
        OnEngineClose(attempt, reason, description);
    };
    Engine* engine = valid ? _factory(_engineConfig, std::move(cb)) : nullptr;
    if (!engine) {
        // Reported like any failed attempt, from the event loop, never inside Open().
        // The timer object outlives a destroyed Manager until the event loop deletes it, so
        // the token is checked first.
        std::weak_ptr<void> alive = _alive;
        QTimer::singleShot(0, _connectTimer, [this, alive, attempt] {
            if (alive.expired() || attempt != _attempt || _state != State::Opening) return;
            SessionLost("invalid address");
        });
        return;
    }
    // Stored before Open(), so that a callback made from inside it would already find the engine.
    _engine = engine;
    Log(LogLevel::Debug, "manager: attempt " + std::to_string(attempt) + " opening");
    engine->Open();
}

void Manager::RetireEngine() {
    // _engine is a QPointer and turns null if the engine has been deleted elsewhere, so this test
    // covers that case too.
    if (_engine) _engine->Close();
    _engine = nullptr;
}

void Manager::OnEngineOpen(std::uint64_t attempt, const Handshake&) {
    if (attempt != _attempt || _state != State::Opening) return;
    _state = State::Open;
    if (_reconnecting) {
        _reconnecting = false;
        // Read before Reset(), so the listener gets the number of attempts this run took.
        const int n = static_cast<int>(std::min<std::int64_t>(_backoff.Attempts(), INT_MAX));
        _backoff.Reset();
        std::weak_ptr<void> alive = _alive;
        if (!_socket->RaiseReconnect(n) || alive.expired()) return;
        // The listener may have closed or reopened the client; this session is then no longer the
        // current one and the socket must not start on it.
        if (attempt != _attempt || _state != State::Open) return;
    }
    _socket->OnEngineOpen();
}

void Manager::OnEngineMessage(std::uint64_t attempt, std::string_view text) {
    if (attempt != _attempt || _state != State::Open) return;
    auto packet = SocketPacket::Decode(text);
    if (!packet) {
        // As the official client does: the session ends and the usual reconnection follows.
        Log(LogLevel::Warning, "manager: malformed packet (" + packet.Error() + "), " + std::to_string(text.size()) +
                                   " bytes; closing the session");
        RetireEngine();
        SessionLost("parse error");
        return;
    }
    if (packet.Value().nsp != _socket->_nsp) {
        Log(LogLevel::Debug, "manager: packet for namespace " + packet.Value().nsp + " dropped");
        return;
    }
    _socket->OnPacket(packet.Value());
}

void Manager::OnEngineClose(std::uint64_t attempt, const std::string& reason, const std::string& description) {
    if (attempt != _attempt || (_state != State::Opening && _state != State::Open)) return;
    Log(LogLevel::Info, "manager: session ended (" + reason + ": " + description + ")");
    RetireEngine();
    SessionLost(reason);
}

void Manager::OnConnectTimeout() {
    // Open counts as well: the engine can be up while the socket still waits for its connect
    // acknowledgement, and the timeout covers that wait.
    if (_state != State::Opening && _state != State::Open) return;
    if (_socket->_connected) return;
    Log(LogLevel::Warning, "manager: attempt timed out after " + std::to_string(_options.timeoutMs) + " ms");
    RetireEngine();
    SessionLost("timeout");
}

void Manager::SessionLost(const std::string& reason) {
    _connectTimer->stop();
    // Set before the listeners run, so that one of them can call Open(), which does nothing in
    // another state. If attempt 3 is lost and a listener reopens, _attempt becomes 4 and the
    // comparison below leaves the new session alone.
    _state = State::Closed;
    std::weak_ptr<void> alive = _alive;
    const std::uint64_t attempt = _attempt;
    _socket->OnSessionLost(reason);
    if (alive.expired()) return;
    // A listener may have closed the client, or opened it again: either way not ours to retry.
    if (_skipReconnect || _state != State::Closed || attempt != _attempt) return;
    Reconnect();
}

void Manager::Reconnect() {
    if (!_options.reconnection || _skipReconnect) {
        _reconnecting = false;
        return;
    }
    if (_reconnectTimer->isActive()) return;  // one timer, ever
    // A limit of 0 gives up at the first loss. The count is reset before the failure is raised, so
    // a later Open() has the full number of attempts again.
    if (_backoff.Attempts() >= _options.reconnectionAttempts) {
        Log(LogLevel::Warning, "manager: giving up after " + std::to_string(_backoff.Attempts()) + " attempts");
        _backoff.Reset();
        _reconnecting = false;
        _state = State::Closed;
        _socket->RaiseReconnectFailed();
        return;
    }
    const int delay = _backoff.Duration();
    _reconnecting = true;
    _state = State::Reconnecting;
    Log(LogLevel::Info, "manager: reconnecting in " + std::to_string(delay) + " ms (attempt " +
                            std::to_string(_backoff.Attempts()) + ")");
    _reconnectTimer->start(delay);
}

void Manager::OnReconnectTimer() {
    if (_skipReconnect || _state != State::Reconnecting) return;
    std::weak_ptr<void> alive = _alive;
    const int n = static_cast<int>(std::min<std::int64_t>(_backoff.Attempts(), INT_MAX));
    if (!_socket->RaiseReconnectAttempt(n) || alive.expired()) return;
    // The listener just called may have closed the client, and a new session must not start after
    // that.
    if (_skipReconnect || _state != State::Reconnecting) return;
    StartAttempt();
}

void Manager::Close() {
    Dispose(_autoConnect);
    _skipReconnect = true;
    _reconnecting = false;
    _reconnectTimer->stop();
    _connectTimer->stop();
    _backoff.Reset();
    // Remembered now for the event at the end. The DISCONNECT has to go out before the engine is
    // retired and the state changes, since Send() refuses without an open session.
    const bool wasConnected = _socket->_connected;
    if (_engine && wasConnected &&
        Send(SocketPacket{SocketType::Disconnect, _socket->_nsp, {}, {}, 0}.Encode()) != EngineSendStatus::Sent)
        Log(LogLevel::Info, "manager: DISCONNECT not sent, the session was already dead");
    RetireEngine();
    // Makes late callbacks of the retired session fail their number check, even if no new attempt
    // follows.
    ++_attempt;
    _state = State::Closed;
    // Comes last because the listener may destroy the Manager; no member is touched after it.
    if (wasConnected) _socket->OnClientClose();
}

void Manager::OnSocketConnected() { _connectTimer->stop(); }

void Manager::OnConnectRefused() {
    // CONNECT_ERROR: the server will not have us on this namespace; retrying would only repeat
    // the refusal, so the caller decides (Root().Connect()).
    _skipReconnect = true;
    _reconnecting = false;
    _connectTimer->stop();
    _reconnectTimer->stop();
    _backoff.Reset();
    RetireEngine();
    ++_attempt;
    _state = State::Closed;
}

// A server DISCONNECT ends the same way: nothing is retried until Open() clears _skipReconnect.
void Manager::OnServerDisconnect() { OnConnectRefused(); }

EngineSendStatus Manager::Send(const std::string& packet) {
    // During Opening the engine already exists, but packets are still refused, so both tests are
    // needed.
    if (!_engine || _state != State::Open) return EngineSendStatus::NotOpen;
    return _engine->Send(packet);
}

} // namespace socketio
