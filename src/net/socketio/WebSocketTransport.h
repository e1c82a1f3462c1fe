#pragma once

#include "net/socketio/Transport.h"

class QWebSocket;

namespace socketio {

// Engine.IO over one QWebSocket: one packet per text frame. TLS verification is Qt's default
// and stays on; TLS errors are logged and end the attempt, never ignored.
class WebSocketTransport final : public Transport {
public:
    WebSocketTransport(const EngineConfig& config, Callbacks callbacks);
    ~WebSocketTransport() override;

    void Open() override;
    bool Writable() const override { return !_stopped; }
    void Send(const std::vector<std::string>& packets) override;
    void Stop(bool graceful, const std::vector<std::string>& finalPackets) override;
    QString Name() const override { return QStringLiteral("websocket"); }

private:
    void Fail(const std::string& reason, const std::string& description);

    QWebSocket* _ws = nullptr;
    bool _connected = false;
    bool _tlsFailed = false;
};

} // namespace socketio
