#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>
#include <QUrl>

#include "net/socketio/EnginePacket.h"
#include "net/socketio/Log.h"
#include "net/socketio/ManagerOptions.h"

namespace socketio {

enum class EngineSendStatus { Sent, NotOpen, TooLarge };

// What one Engine.IO session needs to know. Built fresh by the Manager for every attempt.
struct EngineConfig {
    QUrl address;  // scheme, host and port of the server
    QString path;  // Engine.IO path, with trailing slash
    std::vector<std::pair<QString, QString>> query;
    std::vector<TransportKind> transports;
    bool upgrade = true;
    std::int64_t maxIncomingBytes = 0;
    LogSink log;
};

// One Engine.IO session as the Manager sees it. An interface so that the Socket.IO layer can be
// tested against a scripted engine; the real one is EngineSession.
//
// Lifetime: the Manager never deletes an engine directly (it may be deep in one of the engine's
// own callbacks); it calls Close(), after which the engine makes no callback and deletes
// itself once its last bytes are out.
class Engine : public QObject {
public:
    struct Callbacks {
        std::function<void(const Handshake&)> onOpen;
        // The data of one MESSAGE packet: a Socket.IO packet in text form.
        std::function<void(std::string_view)> onMessage;
        // The session is over, or could not be opened. reason is one of "transport close",
        // "transport error", "ping timeout", or, before the OPEN, the failure ("websocket
        // error", "xhr poll error", ...). No callback follows.
        std::function<void(const std::string& reason, const std::string& description)> onClose;
    };

    virtual void Open() = 0;
    // One MESSAGE packet. Refused when the session is not open (or its heartbeat deadline has
    // passed) or when the packet is larger than the server's maxPayload.
    virtual EngineSendStatus Send(const std::string& message) = 0;
    virtual void Close() = 0;
    virtual QString TransportName() const = 0;
    virtual std::int64_t MaxPayload() const = 0;
};

using EngineFactory = std::function<Engine*(const EngineConfig&, Engine::Callbacks)>;

} // namespace socketio
