/*
 * Runs an Engine.IO session as a state machine from Idle through Opening and Open to Closed.
 * Incoming frames go from the current transport to OnPacket(), which handles the protocol packets
 * and passes messages up. Outgoing packets all enter _writeBuffer, and Flush() hands them over
 * whenever the transport can write and no upgrade is under way. CloseWith() ends the session from
 * inside and reports it, while Close() is the owner's silent end and also schedules deletion.
 */
#include "net/socketio/EngineSession.h"

#include <algorithm>

#include <QTimer>

#include "net/socketio/Clock.h"
#include "net/socketio/PollingTransport.h"
#include "net/socketio/WebSocketTransport.h"

namespace socketio {

namespace {

const char* KindName(TransportKind kind) { return kind == TransportKind::WebSocket ? "websocket" : "polling"; }

} // namespace

EngineSession::EngineSession(const EngineConfig& config, Callbacks callbacks)
    : _config(config), _cb(std::move(callbacks)), _deadlineTimer(new QTimer(this)) {
    _deadlineTimer->setSingleShot(true);
    QObject::connect(_deadlineTimer, &QTimer::timeout, this, [this] { OnDeadlineTimer(); });
    // Replaces the Handshake default, so MaxPayload() reports 0 until the server has announced its
    // limit.
    _handshake.maxPayload = 0;
}

EngineSession::~EngineSession() {
    if (_transport) _transport->Stop(false, {});
    if (_probe) _probe->Stop(false, {});
}

EngineFactory EngineSession::Factory() {
    return [](const EngineConfig& config, Callbacks callbacks) -> Engine* {
        return new EngineSession(config, std::move(callbacks));
    };
}

QString EngineSession::TransportName() const { return _transport ? _transport->Name() : QString(); }

Transport* EngineSession::MakeTransport(TransportKind kind, Transport::Callbacks callbacks) {
    if (kind == TransportKind::WebSocket) return new WebSocketTransport(_config, std::move(callbacks));
    return new PollingTransport(_config, std::move(callbacks));
}

void EngineSession::Open() {
    if (_state != State::Idle) return;
    _state = State::Opening;
    _candidate = 0;
    if (_config.transports.empty()) {
        // Reported from the event loop so the caller never gets a callback inside Open().
        QTimer::singleShot(0, this, [this] { CloseWith("transport error", "no transport allowed"); });
        return;
    }
    OpenCandidate();
}

void EngineSession::OpenCandidate() {
    const TransportKind kind = _config.transports[_candidate];
    // Created with empty callbacks because the error callback has to capture the transport's own
    // pointer; the real ones are set before Open().
    Transport* t = MakeTransport(kind, {});
    // The error callback must know which transport failed: an old one may still report.
    QPointer<Transport> self = t;
    Transport::Callbacks cb;
    cb.onPacket = [this](std::string_view frame) { OnPacket(frame); };
    cb.onDrain = [this] { Flush(); };
    cb.onError = [this, self](const std::string& reason, const std::string& description) {
        OnTransportFailed(self, reason, description);
    };
    t->SetCallbacks(std::move(cb));
    // Stored before Open(), so that an error reported from inside that call already passes the
    // identity check in OnTransportFailed().
    _transport = t;
    Log(LogLevel::Debug, std::string("engine: trying ") + KindName(kind));
    t->Open();
}

void EngineSession::OnTransportFailed(Transport* transport, const std::string& reason, const std::string& description) {
    // Reports from a transport that has been replaced are ignored; otherwise an old polling error
    // could close a session already moved to WebSocket.
    if (_state == State::Closed || transport != _transport) return;
    // The next candidate is tried only before the OPEN packet. Once the session is open, or when
    // the list is used up, a transport failure ends it.
    if (_state == State::Opening && _candidate + 1 < _config.transports.size()) {
        Log(LogLevel::Info, "engine: " + _transport->Name().toStdString() + " could not open (" + description +
                                "), trying the next transport");
        _transport->Stop(false, {});
        _transport = nullptr;
        ++_candidate;
        OpenCandidate();
        return;
    }
    CloseWith(reason, description);
}

void EngineSession::OnPacket(std::string_view frame) {
    if (_state == State::Closed) return;
    // Messages, nearly all of the traffic, go up as views of the frame: no copy.
    if (_state == State::Open && !frame.empty() && frame.front() == '4') {
        if (_cb.onMessage) _cb.onMessage(frame.substr(1));
        return;
    }
    if (!frame.empty() && frame.front() == 'b') {
        Log(LogLevel::Warning, "engine: binary packet of " + std::to_string(frame.size()) + " bytes dropped (text only)");
        return;
    }
    auto parsed = EnginePacket::Decode(frame);
    if (!parsed) {
        // As the official client does: a frame that is not Engine.IO ends the session.
        Log(LogLevel::Warning, "engine: malformed frame (" + parsed.Error() + "), " + std::to_string(frame.size()) + " bytes");
        CloseWith("transport error", "parser error: " + parsed.Error());
        return;
    }
    EnginePacket& p = parsed.Value();
    if (_state == State::Opening && p.type != EngineType::Open) {
        Log(LogLevel::Warning, "engine: packet before OPEN dropped");
        return;
    }
    switch (p.type) {
    case EngineType::Open:
        OnOpenPacket(p.data);
        break;
    case EngineType::Ping:
        // After a suspend a ping may be delivered before the overdue timer fires. The session is
        // closed then as well, instead of letting the late ping extend it.
        if (NowMs() >= _deadlineAt) {
            CloseWith("ping timeout", "ping arrived after the deadline");
            return;
        }
        ResetDeadline();
        // The pong carries the ping's data back unchanged.
        Write(EnginePacket{EngineType::Pong, p.data}.Encode());
        break;
    case EngineType::Message:
        if (_cb.onMessage) _cb.onMessage(p.data);
        break;
    case EngineType::Close:
        CloseWith("transport close", "server closed the session");
        break;
    case EngineType::Pong:
    case EngineType::Upgrade:
    case EngineType::Noop:
        break;
    }
}

void EngineSession::OnOpenPacket(const std::string& data) {
    if (_state != State::Opening) {
        Log(LogLevel::Warning, "engine: second OPEN ignored");
        return;
    }
    auto hs = Handshake::Decode(data);
    if (!hs) {
        Log(LogLevel::Warning, "engine: invalid handshake (" + hs.Error() + ")");
        CloseWith("transport error", "invalid handshake: " + hs.Error());
        return;
    }
    _handshake = std::move(hs.Value());
    // State, sid and deadline are all set before onOpen, because its handler may call Send() at
    // once: that needs the Open state and would take the initial deadline of 0 as passed.
    _state = State::Open;
    _transport->SetSid(_handshake.sid);
    ResetDeadline();
    Log(LogLevel::Info, "engine: open over " + _transport->Name().toStdString() + ", pingInterval " +
                            std::to_string(_handshake.pingInterval) + " ms, pingTimeout " +
                            std::to_string(_handshake.pingTimeout) + " ms, maxPayload " +
                            std::to_string(_handshake.maxPayload));
    if (_cb.onOpen) _cb.onOpen(_handshake);
    // The onOpen handler may have closed the session, and then no probe must start.
    if (_state != State::Open) return;
    // A probe needs all four: upgrades enabled, polling in use, "websocket" offered by the server,
    // and WebSocket among the allowed transports.
    const bool canUpgrade =
        _config.upgrade && _transport->Name() == QLatin1String("polling") &&
        std::find(_handshake.upgrades.begin(), _handshake.upgrades.end(), "websocket") != _handshake.upgrades.end() &&
        std::find(_config.transports.begin(), _config.transports.end(), TransportKind::WebSocket) != _config.transports.end();
    if (canUpgrade) StartProbe();
}

EngineSendStatus EngineSession::Send(const std::string& message) {
    if (_state != State::Open) return EngineSendStatus::NotOpen;
    if (NowMs() >= _deadlineAt) {
        // The link died while timers were not running (a suspended device): do not pretend to
        // send. The close is reported from the event loop, not from inside the caller's emit.
        QPointer<EngineSession> self = this;
        QTimer::singleShot(0, this, [self] {
            if (self) self->CloseWith("ping timeout", "deadline passed before a send");
        });
        return EngineSendStatus::NotOpen;
    }
    std::string packet = EnginePacket{EngineType::Message, message}.Encode();
    // The limit covers the type digit too: with maxPayload 100, a message of 100 bytes encodes to
    // 101 and is refused, one of 99 passes.
    if (static_cast<std::int64_t>(packet.size()) > _handshake.maxPayload) return EngineSendStatus::TooLarge;
    Write(std::move(packet));
    return EngineSendStatus::Sent;
}

void EngineSession::Write(std::string packet) {
    _writeBuffer.push_back(std::move(packet));
    Flush();
}

void EngineSession::Flush() {
    // Packets that cannot go out now simply stay in the buffer. Flush() runs again on the
    // transport's drain callback and when a probe succeeds or fails.
    if (_state != State::Open || !_transport || _upgrading || _writeBuffer.empty() || !_transport->Writable()) return;
    if (_transport->Name() == QLatin1String("websocket")) {
        // The buffer is emptied before Send(), so a drain callback arriving during that call finds
        // nothing to send twice.
        std::vector<std::string> all = std::move(_writeBuffer);
        _writeBuffer.clear();
        _transport->Send(all);
        return;
    }
    // One POST body stays within maxPayload (packets and separators counted in bytes); every
    // packet alone fits, Send() refused the others.
    std::int64_t size = 0;
    size_t n = 0;
    for (; n < _writeBuffer.size(); ++n) {
        // Each packet after the first costs one more byte for its separator. With maxPayload 10
        // and packets of 4, 5 and 3 bytes, the sum goes 4, then 10, and the third would make 14,
        // so two are sent and one waits.
        const std::int64_t add = static_cast<std::int64_t>(_writeBuffer[n].size()) + (n ? 1 : 0);
        // The n test lets the first packet through unconditionally, so a batch is never empty.
        if (n && size + add > _handshake.maxPayload) break;
        size += add;
    }
    std::vector<std::string> batch(std::make_move_iterator(_writeBuffer.begin()),
                                   std::make_move_iterator(_writeBuffer.begin() + static_cast<std::ptrdiff_t>(n)));
    _writeBuffer.erase(_writeBuffer.begin(), _writeBuffer.begin() + static_cast<std::ptrdiff_t>(n));
    _transport->Send(batch);
}

void EngineSession::ResetDeadline() {
    const std::int64_t span = static_cast<std::int64_t>(_handshake.pingInterval) + _handshake.pingTimeout;
    // The absolute time is the authority and the timer only a wake-up. With the default timings
    // the span is 25000 + 20000 = 45000 ms.
    _deadlineAt = NowMs() + span;
    _deadlineTimer->start(static_cast<int>(std::min<std::int64_t>(span, INT_MAX)));
}

void EngineSession::OnDeadlineTimer() {
    if (_state != State::Open) return;
    // The timer and NowMs() may run on different clocks, so an expiry proves nothing by itself; if
    // time is left, the timer is armed again for the remainder.
    const std::int64_t left = _deadlineAt - NowMs();
    if (left > 0) {
        _deadlineTimer->start(static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
        return;
    }
    Log(LogLevel::Warning, "engine: no ping from the server within pingInterval + pingTimeout");
    CloseWith("ping timeout", "no ping within pingInterval + pingTimeout");
}

void EngineSession::CloseWith(const std::string& reason, const std::string& description) {
    if (_state == State::Closed) return;
    // Closed is set before the transports are stopped, so anything they report while stopping is
    // dropped by the state checks.
    _state = State::Closed;
    _deadlineTimer->stop();
    if (_transport) _transport->Stop(false, {});
    if (_probe) _probe->Stop(false, {});
    _transport = nullptr;
    _probe = nullptr;
    _writeBuffer.clear();
    Log(LogLevel::Info, "engine: closed (" + reason + ": " + description + ")");
    // The handler is moved to a local and the others are cleared before the call, so the session
    // can report its end just once, even if the handler calls Close(). The object itself stays
    // alive until Close() is called.
    auto onClose = std::move(_cb.onClose);
    _cb = {};
    if (onClose) onClose(reason, description);
}

void EngineSession::Close() {
    if (_state != State::Closed) {
        _state = State::Closed;
        _deadlineTimer->stop();
        // Callbacks are cleared before the transports stop, so the owner hears nothing more from
        // here on.
        _cb = {};
        // What is already queued still goes out (the DISCONNECT of the socket, typically).
        std::vector<std::string> last = std::move(_writeBuffer);
        _writeBuffer.clear();
        if (_probe) _probe->Stop(false, {});
        if (_transport) _transport->Stop(true, last);
        _transport = nullptr;
        _probe = nullptr;
    }
    // Also reached when CloseWith() has already ended the session, which is how a failed session
    // gets freed. Deletion waits for the event loop because the caller may be inside one of this
    // object's callbacks.
    deleteLater();
}

// --- Upgrade probe: a WebSocket with the same sid sends "2probe", expects "3probe"; polling is
// paused (the server ends the pending GET with a noop), then "5" switches the session over.

void EngineSession::StartProbe() {
    // The probe has its own callbacks, so its failure leads to ProbeFailed() and leaves the
    // working polling session open.
    Transport::Callbacks cb;
    cb.onOpen = [this] {
        if (_probe) _probe->Send({EnginePacket{EngineType::Ping, "probe"}.Encode()});
    };
    cb.onPacket = [this](std::string_view frame) { OnProbePacket(frame); };
    cb.onError = [this](const std::string&, const std::string& description) { ProbeFailed(description); };
    _probe = MakeTransport(TransportKind::WebSocket, std::move(cb));
    // The sid ties the new connection to the existing session and must be set before Open().
    _probe->SetSid(_handshake.sid);
    Log(LogLevel::Debug, "engine: probing websocket");
    _probe->Open();
}

void EngineSession::OnProbePacket(std::string_view frame) {
    if (_state != State::Open || !_probe) return;
    // Just one answer is expected. Another packet while polling is still pausing also fails the
    // probe.
    if (_upgrading || frame != "3probe") {
        ProbeFailed("unexpected probe answer");
        return;
    }
    // From here Flush() holds everything back, so packets written during the pause collect in the
    // buffer and keep their order for whichever transport carries on.
    _upgrading = true;
    _transport->Pause([this] {
        // The pause may complete later, when the session has closed or the probe has failed; the
        // switch must not happen then.
        if (_state != State::Open || !_probe) return;
        Transport* polling = _transport;
        Transport* ws = _probe;
        // Cleared before the switch: the socket is about to become the main transport, and must no
        // longer be stopped as a probe.
        _probe = nullptr;
        QPointer<Transport> self = ws;
        Transport::Callbacks cb;
        cb.onPacket = [this](std::string_view f) { OnPacket(f); };
        cb.onDrain = [this] { Flush(); };
        cb.onError = [this, self](const std::string& reason, const std::string& description) {
            OnTransportFailed(self, reason, description);
        };
        // Re-route the probe's callbacks to the session's own handlers.
        ws->SetCallbacks(std::move(cb));
        // The upgrade packet goes out before the Flush() below, so the server sees the switch
        // ahead of any buffered message.
        ws->Send({EnginePacket{EngineType::Upgrade, {}}.Encode()});
        // Swapped before polling is stopped, so a late polling error no longer matches _transport.
        _transport = ws;
        polling->Stop(false, {});
        _upgrading = false;
        Log(LogLevel::Info, "engine: upgraded to websocket");
        Flush();
    });
}

void EngineSession::ProbeFailed(const std::string& why) {
    if (!_probe) return;
    Log(LogLevel::Info, "engine: websocket probe failed (" + why + "), staying on polling");
    _probe->Stop(false, {});
    _probe = nullptr;
    // Polling was paused only if the probe had already been answered. The flag must be cleared
    // before the final Flush(), which would otherwise return without sending what had collected.
    if (_upgrading) {
        _upgrading = false;
        if (_transport) _transport->Resume();
    }
    Flush();
}

} // namespace socketio
