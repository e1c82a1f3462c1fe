#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include "net/socketio/Json.h"

#include "net/socketio/Backoff.h"
#include "net/socketio/Log.h"

namespace socketio {

enum class TransportKind { WebSocket, Polling };

// Everything a Manager is built with. Defaults are the official client's, except the transport
// order (WebSocket first, long-polling as the fallback).
struct ManagerOptions {
    // http, https, ws or wss. Its path, if any other than "/", is the namespace of the root
    // socket, as with the official client; its query items are sent like `query`.
    QUrl address;
    // The Engine.IO path on the server (a setting of the server or its reverse proxy, not the
    // namespace). A trailing slash is added when missing.
    QString path = QStringLiteral("/socket.io/");
    // Sent on every HTTP request and every WebSocket upgrade of every session. Keys and values
    // are percent-encoded by the client.
    std::vector<std::pair<QString, QString>> query;
    // Sent with every CONNECT, reconnections included. Never logged.
    std::optional<socketio::Json> auth;

    // In order of preference; when one cannot open the next is tried. With polling first the
    // session upgrades to WebSocket when the server offers it and `upgrade` is on.
    std::vector<TransportKind> transports = {TransportKind::WebSocket, TransportKind::Polling};
    bool upgrade = true;

    bool autoConnect = true;
    // Bounds one attempt, from the first request to the connect acknowledgement.
    int timeoutMs = 20000;

    bool reconnection = true;
    // INT_MAX is as good as unlimited (the official client's Infinity).
    int reconnectionAttempts = INT_MAX;
    int reconnectionDelayMs = 1000;
    int reconnectionDelayMaxMs = 5000;
    double randomizationFactor = 0.5;
    Backoff::Random random;  // empty: QRandomGenerator::global()

    // Frames and polling bodies from the server larger than this end the session
    // ("transport error"): a hostile or broken server must not exhaust memory.
    std::int64_t maxIncomingBytes = 16LL * 1024 * 1024;
    // Events that arrive before the connect acknowledgement are held, up to this many.
    int maxBufferedEvents = 1000;

    LogSink log;  // empty: DefaultLogSink()
};

} // namespace socketio
