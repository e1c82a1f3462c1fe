#include "net/socketio/WebSocketTransport.h"

#include <QRandomGenerator>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include "net/socketio/WebSocketHandshake.h"

namespace socketio {

namespace {
// How long a graceful close may take before the socket is simply dropped.
constexpr int CLOSE_GRACE_MS = 2000;
// Reads go straight into the frame reader, up to this much at a time, and at most this many
// times in a row before the event loop gets a turn. When a stream of frames is read, and when
// a read waits for more, is the ReadPacer's call.
constexpr qint64 READ_CHUNK = 64 * 1024;
constexpr int READ_ROUNDS = 4;

std::string RandomKey() {
    quint32 raw[4];
    QRandomGenerator::system()->fillRange(raw);
    return QByteArray(reinterpret_cast<const char*>(raw), sizeof raw).toBase64().toStdString();
}
} // namespace

WebSocketTransport::WebSocketTransport(const EngineConfig& config, Callbacks callbacks, const ReadPacer::Timing& pacing)
    : Transport(config, std::move(callbacks)), _reader(config.maxIncomingBytes), _readTimer(new QTimer(this)), _pacer(pacing) {
    _readTimer->setSingleShot(true);
    _readTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(_readTimer, &QTimer::timeout, this, [this] { OnReadTimer(); });
    _clock.start();
}

WebSocketTransport::~WebSocketTransport() {
    if (_socket) {
        _socket->disconnect(this);
        _socket->abort();
    }
}

void WebSocketTransport::Open() {
    const QUrl url = BuildUrl(true, false);
    const bool secure = url.scheme() == QLatin1String("wss");
    if (secure) {
        auto* ssl = new QSslSocket(this);
        QObject::connect(ssl, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            _tlsFailed = true;
            for (const QSslError& e : errors) Log(LogLevel::Warning, "websocket: TLS error: " + e.errorString().toStdString());
        });
        QObject::connect(ssl, &QSslSocket::encrypted, this, [this] {
            if (_phase != Phase::Connecting) return;
            _phase = Phase::Upgrading;
            _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            Flush();  // the upgrade request
        });
        _socket = ssl;
        _secure = true;
    } else {
        _socket = new QTcpSocket(this);
        QObject::connect(_socket, &QTcpSocket::connected, this, [this] {
            if (_phase != Phase::Connecting) return;
            _phase = Phase::Upgrading;
            _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            Flush();
        });
    }
    QObject::connect(_socket, &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
    QObject::connect(_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { OnSocketError(e); });
    QObject::connect(_socket, &QAbstractSocket::disconnected, this, [this] { OnDisconnected(); });

    _key = RandomKey();
    Log(LogLevel::Debug, "websocket: opening " + Redacted(url).toStdString());
    const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));
    if (secure) {
        if (!QSslSocket::supportsSsl()) {
            QTimer::singleShot(0, this, [this] { Fail("tls error", "TLS is not available"); });
            return;
        }
        static_cast<QSslSocket*>(_socket)->connectToHostEncrypted(url.host(), port);
    } else {
        // Unbuffered: reads go from the kernel straight into the frame reader, and Qt does not
        // read on its own, so a read can wait for more bytes (see ReadAvailable).
        _socket->connectToHost(url.host(), port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    _out = WebSocketHandshake::Request(url, _key);
}

void WebSocketTransport::WriteFrame(WsOpcode opcode, std::string_view payload) {
    if (!_socket) return;
    AppendWebSocketFrame(_out, opcode, payload, QRandomGenerator::global()->generate());
    Flush();
}

// Until the TCP (and TLS) connection is up only the upgrade request waits in _out.
void WebSocketTransport::Flush() {
    if (_out.empty() || !_socket || _phase == Phase::Connecting) return;
    _socket->write(_out.data(), static_cast<qint64>(_out.size()));
    _out.clear();
    _pacer.Wrote();
    // A read put off for a flood is done now, so that the answer to this is read when it comes.
    if (_readTimer->isActive()) _readTimer->start(0);
    // Out now rather than on the next turn of the event loop: acks wait on this.
    _socket->flush();
}

void WebSocketTransport::OnReadyRead() {
    if (_phase == Phase::Done || !_socket) return;
    if (_phase == Phase::Upgrading && !ReadHandshake()) return;
    if (_phase != Phase::Open && _phase != Phase::Closing) return;
    if (_readTimer->isActive()) return;
    // Over TLS Qt's socket has read the bytes already: nothing to gain by waiting.
    if (!_secure && _phase == Phase::Open && _pacer.WaitBeforeRead(_clock.nsecsElapsed())) {
        _readTimer->start(_pacer.BeginWait(_clock.nsecsElapsed(), _socket->bytesAvailable()));
        return;
    }
    ReadAvailable();
}

void WebSocketTransport::OnReadTimer() {
    if (!_socket) return;
    if (_phase == Phase::Open) {
        if (const int ms = _pacer.Look(_clock.nsecsElapsed(), _socket->bytesAvailable())) {
            _readTimer->start(ms);
            return;
        }
    }
    ReadAvailable();
}

void WebSocketTransport::ReadAvailable() {
    if ((_phase != Phase::Open && _phase != Phase::Closing) || !_socket) return;
    _pacer.ReadStarts();  // what the frames below make us send counts
    bool drained = false;
    for (int round = 0; round < READ_ROUNDS; ++round) {
        const qint64 got = _socket->read(_reader.Reserve(static_cast<size_t>(READ_CHUNK)), READ_CHUNK);
        _reader.Commit(static_cast<size_t>(std::max<qint64>(got, 0)));
        if (got < 0) {
            // An unbuffered socket reports the end of the stream here, not by a signal.
            if (_socket->state() != QAbstractSocket::ConnectedState) OnDisconnected();
            else OnSocketError(_socket->error());
            return;
        }
        drained = got < READ_CHUNK;
        if (got == 0) break;
        ReadFrames();
        if ((_phase != Phase::Open && _phase != Phase::Closing) || drained) break;
    }
    _pacer.ReadEnded(_clock.nsecsElapsed(), drained);
}

bool WebSocketTransport::ReadHandshake() {
    _head += _socket->readAll().toStdString();
    // An unbuffered socket reports the end of the stream by its state, not by a signal: what
    // came before it is handled first.
    const bool lost = _socket->state() != QAbstractSocket::ConnectedState;
    size_t consumed = 0;
    std::string error;
    switch (WebSocketHandshake::ParseResponse(_head, _key, consumed, error)) {
    case WebSocketHandshake::Status::NeedMore:
        if (lost) OnDisconnected();
        return false;
    case WebSocketHandshake::Status::Failed:
        Log(LogLevel::Info, "websocket: upgrade refused (" + error + ")");
        Fail("websocket error", error);
        return false;
    case WebSocketHandshake::Status::Done:
        break;
    }
    // Frames may have come in the same read as the response head.
    _reader.Append(std::string_view(_head).substr(consumed));
    _head.clear();
    _head.shrink_to_fit();
    _phase = Phase::Open;
    _connected = true;
    if (_cb.onOpen) _cb.onOpen();
    if (_phase != Phase::Open) return false;
    ReadFrames();
    if (lost && (_phase == Phase::Open || _phase == Phase::Closing)) {
        OnDisconnected();
        return false;
    }
    return _phase == Phase::Open;
}

void WebSocketTransport::ReadFrames() {
    WebSocketReader::Message m;
    while (_phase == Phase::Open || _phase == Phase::Closing) {
        switch (_reader.Next(m)) {
        case WebSocketReader::Result::NeedMore:
            return;
        case WebSocketReader::Result::Error:
            ProtocolError(_reader.ErrorCode(), _reader.ErrorText());
            return;
        case WebSocketReader::Result::Message:
            break;
        }
        switch (m.opcode) {
        case WsOpcode::Text:
            if (_phase == Phase::Open && _cb.onPacket) _cb.onPacket(m.payload);
            break;
        case WsOpcode::Binary:
            if (_phase == Phase::Open)
                Log(LogLevel::Warning, "websocket: binary frame of " + std::to_string(m.payload.size()) + " bytes dropped (text only)");
            break;
        case WsOpcode::Ping:
            WriteFrame(WsOpcode::Pong, m.payload);
            break;
        case WsOpcode::Pong:
        case WsOpcode::Continuation:
            break;
        case WsOpcode::Close: {
            int code;
            std::string_view reason;
            std::string error;
            WebSocketReader::ParseClose(m.payload, code, reason, error);
            if (_phase == Phase::Closing) {
                // Our close was answered: the server ends the TCP connection now.
                _socket->disconnectFromHost();
                return;
            }
            // Echo the close, as the handshake wants, then report.
            WriteFrame(WsOpcode::Close, code == WS_CLOSE_NO_STATUS ? std::string() : CloseFramePayload(code));
            Fail("transport close", "websocket closed (" + std::to_string(code) + ")");
            return;
        }
        }
    }
}

void WebSocketTransport::ProtocolError(int code, const std::string& why) {
    if (code == WS_CLOSE_TOO_BIG) Log(LogLevel::Warning, "websocket: " + why + "; closing the connection");
    else Log(LogLevel::Warning, "websocket: malformed frame (" + why + "); closing the connection");
    if (_phase == Phase::Closing) {
        Retire();
        return;
    }
    WriteFrame(WsOpcode::Close, CloseFramePayload(code));
    Fail("transport error", "websocket: " + why);
}

void WebSocketTransport::OnSocketError(QAbstractSocket::SocketError error) {
    if (_phase == Phase::Closing) {
        Retire();
        return;
    }
    if (_stopped || !_socket) return;
    const std::string text = _socket->errorString().toStdString();
    // A certificate that does not verify will not verify on the next try either: say so.
    if (_tlsFailed || error == QAbstractSocket::SslHandshakeFailedError) Fail("tls error", text);
    else if (!_connected) Fail("websocket error", text);
    else if (error == QAbstractSocket::RemoteHostClosedError) Fail("transport close", text);
    else Fail("transport error", text);
}

void WebSocketTransport::OnDisconnected() {
    if (_phase == Phase::Closing) {
        Retire();
        return;
    }
    if (_stopped) return;
    if (_tlsFailed) Fail("tls error", "closed after a TLS error");
    else if (!_connected) Fail("websocket error", "closed before open");
    else Fail("transport close", "websocket closed (" + std::to_string(WS_CLOSE_ABNORMAL) + ")");
}

void WebSocketTransport::Fail(const std::string& reason, const std::string& description) {
    if (_stopped) return;
    _stopped = true;  // one report only: the socket may signal both the error and the disconnection
    if (_cb.onError) _cb.onError(reason, description);
}

void WebSocketTransport::Retire() {
    if (_phase == Phase::Done) return;
    _phase = Phase::Done;
    deleteLater();
}

void WebSocketTransport::Send(const std::vector<std::string>& packets) {
    if (_stopped || _phase != Phase::Open) return;
    for (const std::string& p : packets) AppendWebSocketFrame(_out, WsOpcode::Text, p, QRandomGenerator::global()->generate());
    Flush();
}

void WebSocketTransport::Stop(bool graceful, const std::vector<std::string>& finalPackets) {
    const bool wasStopped = _stopped;
    _stopped = true;
    _cb = {};
    if (graceful && !wasStopped && _socket && _phase == Phase::Open) {
        for (const std::string& p : finalPackets) AppendWebSocketFrame(_out, WsOpcode::Text, p, QRandomGenerator::global()->generate());
        AppendWebSocketFrame(_out, WsOpcode::Close, CloseFramePayload(WS_CLOSE_NORMAL), QRandomGenerator::global()->generate());
        Flush();
        // Let the close handshake run, then go; the grace timer covers a silent peer.
        _phase = Phase::Closing;
        QTimer::singleShot(CLOSE_GRACE_MS, this, [this] { Retire(); });
        return;
    }
    Retire();
}

} // namespace socketio
