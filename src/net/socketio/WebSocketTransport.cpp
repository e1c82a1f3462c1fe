#include "net/socketio/WebSocketTransport.h"

#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QWebSocket>

namespace socketio {

namespace {
// How long a graceful close may take before the socket is simply dropped.
constexpr int CLOSE_GRACE_MS = 2000;
}

WebSocketTransport::WebSocketTransport(const EngineConfig& config, Callbacks callbacks)
    : Transport(config, std::move(callbacks)) {}

WebSocketTransport::~WebSocketTransport() {
    if (_ws) {
        _ws->disconnect(this);
        _ws->abort();
        _ws->deleteLater();
    }
}

void WebSocketTransport::Open() {
    _ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
    if (_config.maxIncomingBytes > 0) {
        _ws->setMaxAllowedIncomingMessageSize(static_cast<quint64>(_config.maxIncomingBytes));
        _ws->setMaxAllowedIncomingFrameSize(static_cast<quint64>(_config.maxIncomingBytes));
    }
    QObject::connect(_ws, &QWebSocket::connected, this, [this] {
        if (_stopped) return;
        _connected = true;
        if (_cb.onOpen) _cb.onOpen();
    });
    QObject::connect(_ws, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        if (_stopped) return;
        const QByteArray utf8 = text.toUtf8();
        if (_cb.onPacket) _cb.onPacket(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    });
    QObject::connect(_ws, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) {
        if (_stopped) return;
        Log(LogLevel::Warning, "websocket: binary frame of " + std::to_string(data.size()) + " bytes dropped (text only)");
    });
    QObject::connect(_ws, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        _tlsFailed = true;
        for (const QSslError& e : errors) Log(LogLevel::Warning, "websocket: TLS error: " + e.errorString().toStdString());
    });
    // Qt 6.4 names the signal error(); later versions call it errorOccurred().
    QObject::connect(_ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this](QAbstractSocket::SocketError error) {
        if (_stopped) return;
        const std::string text = _ws->errorString().toStdString();
        // A certificate that does not verify will not verify on the next try either: say so.
        if (_tlsFailed || error == QAbstractSocket::SslHandshakeFailedError) Fail("tls error", text);
        else if (!_connected) Fail("websocket error", text);
        else if (error == QAbstractSocket::RemoteHostClosedError) Fail("transport close", text);
        else Fail("transport error", text);
    });
    QObject::connect(_ws, &QWebSocket::disconnected, this, [this] {
        if (_stopped) return;
        const std::string code = std::to_string(static_cast<int>(_ws->closeCode()));
        if (_tlsFailed) Fail("tls error", "closed after a TLS error (" + code + ")");
        else if (!_connected) Fail("websocket error", "closed before open (" + code + ")");
        else Fail("transport close", "websocket closed (" + code + ")");
    });

    const QUrl url = BuildUrl(true, false);
    Log(LogLevel::Debug, "websocket: opening " + Redacted(url).toStdString());
    _ws->open(QNetworkRequest(url));
}

void WebSocketTransport::Fail(const std::string& reason, const std::string& description) {
    if (_stopped) return;
    _stopped = true;  // one report only: Qt may signal both the error and the disconnection
    if (_cb.onError) _cb.onError(reason, description);
}

void WebSocketTransport::Send(const std::vector<std::string>& packets) {
    if (_stopped || !_ws) return;
    for (const std::string& p : packets) _ws->sendTextMessage(QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())));
}

void WebSocketTransport::Stop(bool graceful, const std::vector<std::string>& finalPackets) {
    const bool wasStopped = _stopped;
    _stopped = true;
    _cb = {};
    if (graceful && !wasStopped && _ws && _connected) {
        for (const std::string& p : finalPackets)
            _ws->sendTextMessage(QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())));
        // Let the close handshake run, then go; the grace timer covers a silent peer.
        QObject::connect(_ws, &QWebSocket::disconnected, this, [this] { deleteLater(); });
        QTimer::singleShot(CLOSE_GRACE_MS, this, [this] { deleteLater(); });
        _ws->close(QWebSocketProtocol::CloseCodeNormal);
        return;
    }
    deleteLater();
}

} // namespace socketio
