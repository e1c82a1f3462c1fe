#pragma once

#include <string>
#include <string_view>

class QUrl;

namespace socketio {

// The HTTP upgrade that opens a WebSocket (RFC 6455 section 4), client side: the request, and
// the check of the server's answer (101, Upgrade, Connection, the Sec-WebSocket-Accept that
// proves the server read our key, and no extension or subprotocol we did not ask for).
class WebSocketHandshake {
public:
    enum class Status { NeedMore, Done, Failed };

    // key: base64 of 16 random bytes, fresh for every connection.
    static std::string Request(const QUrl& url, std::string_view key);
    static std::string AcceptFor(std::string_view key);
    // bytes: what arrived so far. Done: the response head was consumed bytes long (frames may
    // follow in the same read). Failed: error says why (the HTTP status when it was not 101).
    static Status ParseResponse(std::string_view bytes, std::string_view key, size_t& consumed, std::string& error);

    // A response head longer than this is refused.
    static constexpr size_t MAX_RESPONSE_HEAD = 16 * 1024;
};

} // namespace socketio
