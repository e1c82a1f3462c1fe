#pragma once

#include <QAbstractSocket>
#include <QElapsedTimer>

#include "net/socketio/ReadPacer.h"
#include "net/socketio/Transport.h"
#include "net/socketio/WebSocketReader.h"

class QTcpSocket;
class QTimer;

namespace socketio {

// Engine.IO over a WebSocket of our own on a QTcpSocket (QSslSocket for wss): one packet per
// text frame. Received bytes go from the socket straight into the frame reader and from there,
// as UTF-8 views, to the Engine.IO decoder; everything that arrived is handled in one go.
// TLS verification is Qt's default and stays on; TLS errors are logged and end the attempt,
// never ignored. The socket follows the application's proxy settings, as Qt's sockets do.
class WebSocketTransport final : public Transport {
public:
    // pacing: when a stream's reads wait (the defaults outside tests).
    WebSocketTransport(const EngineConfig& config, Callbacks callbacks, const ReadPacer::Timing& pacing = {});
    ~WebSocketTransport() override;

    void Open() override;
    bool Writable() const override { return !_stopped; }
    void Send(const std::vector<std::string>& packets) override;
    void Stop(bool graceful, const std::vector<std::string>& finalPackets) override;
    QString Name() const override { return QStringLiteral("websocket"); }

private:
    enum class Phase { Connecting, Upgrading, Open, Closing, Done };

    void OnReadyRead();
    void ReadAvailable();
    void OnReadTimer();
    bool ReadHandshake();
    void ReadFrames();
    void OnSocketError(QAbstractSocket::SocketError error);
    void OnDisconnected();
    void WriteFrame(WsOpcode opcode, std::string_view payload);
    void Flush();
    // A frame the server should not have sent: close with code, then report.
    void ProtocolError(int code, const std::string& why);
    void Fail(const std::string& reason, const std::string& description);
    void Retire();

    QTcpSocket* _socket = nullptr;
    Phase _phase = Phase::Connecting;
    std::string _key;
    std::string _head;  // the handshake response until it is complete
    WebSocketReader _reader;
    std::string _out;   // frames waiting for one write
    bool _connected = false;
    bool _tlsFailed = false;
    bool _secure = false;
    QTimer* _readTimer;          // a read put off to take more frames at once
    QElapsedTimer _clock;        // the pacer's time
    ReadPacer _pacer;
};

} // namespace socketio
