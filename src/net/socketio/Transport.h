#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QUrl>

#include "net/socketio/Engine.h"

namespace socketio {

// One way of carrying Engine.IO packets (a WebSocket, or HTTP long-polling) for one session.
// Owned by its EngineSession, which retires it with Stop(): after Stop no callback is made and
// the transport deletes itself (at once, or after its last bytes went out when graceful).
class Transport : public QObject {
public:
    struct Callbacks {
        std::function<void()> onOpen;                     // WebSocket connected
        std::function<void(std::string_view)> onPacket;   // one Engine.IO packet, text form
        std::function<void()> onDrain;                    // writable again
        std::function<void(const std::string& reason, const std::string& description)> onError;
    };

    Transport(const EngineConfig& config, Callbacks callbacks) : _config(config), _cb(std::move(callbacks)) {}

    void SetCallbacks(Callbacks callbacks) { _cb = std::move(callbacks); }
    virtual void Open() = 0;
    virtual void SetSid(const std::string& sid) { _sid = sid; }
    virtual bool Writable() const = 0;
    virtual void Send(const std::vector<std::string>& packets) = 0;
    // Polling only: finish what is in flight and start nothing new, then call done.
    virtual void Pause(std::function<void()> done) { done(); }
    virtual void Resume() {}
    // graceful: send finalPackets, then end the session properly (WebSocket close handshake,
    // or a polling close packet) before deleting itself.
    virtual void Stop(bool graceful, const std::vector<std::string>& finalPackets) = 0;
    virtual QString Name() const = 0;

    // The URL of one request of this session: user query first, then the Engine.IO parameters.
    QUrl BuildUrl(bool webSocket, bool cacheBuster) const;
    // The same with every query value replaced by "…", for log lines.
    static QString Redacted(const QUrl& url);

protected:
    void Log(LogLevel level, const std::string& message) const {
        if (_config.log) _config.log(level, message);
    }

    EngineConfig _config;
    Callbacks _cb;
    std::string _sid;
    bool _stopped = false;
};

} // namespace socketio
