#pragma once

#include <QPointer>

#include "net/socketio/Engine.h"
#include "net/socketio/Transport.h"

class QTimer;

namespace socketio {



// One Engine.IO 4 session: opens the transports in order of preference, answers the server's
// pings, watches the heartbeat deadline, upgrades from polling to WebSocket with the probe, and
// batches outgoing packets within the server's maxPayload.
//
// The deadline is pingInterval + pingTimeout from the OPEN or the last ping, and nothing else
// moves it: neither our own sends nor other packets from the server. It is also checked before
// every send, because timers do not run while the device sleeps.
class EngineSession final : public Engine {
public:
    EngineSession(const EngineConfig& config, Callbacks callbacks);
    ~EngineSession() override;

    void Open() override;
    EngineSendStatus Send(const std::string& message) override;
    void Close() override;
    QString TransportName() const override;
    std::int64_t MaxPayload() const override { return _handshake.maxPayload; }

    static EngineFactory Factory();

private:
    enum class State { Idle, Opening, Open, Closed };

    Transport* MakeTransport(TransportKind kind, Transport::Callbacks callbacks);
    void OpenCandidate();
    void OnTransportFailed(Transport* transport, const std::string& reason, const std::string& description);
    void OnPacket(std::string_view frame);
    void OnOpenPacket(const std::string& data);
    void Write(std::string packet);
    void Flush();
    void ResetDeadline();
    void OnDeadlineTimer();
    void CloseWith(const std::string& reason, const std::string& description);
    void StartProbe();
    void OnProbePacket(std::string_view frame);
    void ProbeFailed(const std::string& why);
    void Log(LogLevel level, const std::string& message) const {
        if (_config.log) _config.log(level, message);
    }

    EngineConfig _config;
    Callbacks _cb;
    State _state = State::Idle;
    size_t _candidate = 0;
    QPointer<Transport> _transport;
    QPointer<Transport> _probe;
    bool _upgrading = false;
    Handshake _handshake;
    std::vector<std::string> _writeBuffer;
    QTimer* _deadlineTimer = nullptr;
    std::int64_t _deadlineAt = 0;
};

} // namespace socketio
