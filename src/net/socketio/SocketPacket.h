#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/socketio/Json.h"

#include "net/socketio/Parsed.h"

namespace socketio {

// Socket.IO 5 packet types: the first digit inside an Engine.IO message.
enum class SocketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

// One Socket.IO packet: type, namespace, optional ack id, optional JSON payload. Decoding
// follows the official parser's rules of validity, so anything it would refuse we refuse too:
// EVENT data must be an array starting with a non-reserved name, ACK data an array, CONNECT
// data an object, DISCONNECT no data, CONNECT_ERROR an object or a string.
struct SocketPacket {
    SocketType type = SocketType::Event;
    std::string nsp = "/";
    std::optional<std::int64_t> id;
    std::optional<socketio::Json> data;
    int attachments = 0;  // binary packets only

    // Text form without the Engine.IO "4" in front. Serializing never throws: invalid UTF-8 in
    // caller strings is replaced.
    std::string Encode() const;
    static Parsed<SocketPacket> Decode(std::string_view text);

    // Event helpers: name is data[0] (decoded EVENT packets always have a string there).
    std::string EventName() const;
    socketio::Json EventArgs() const;  // data[1..] as an array, possibly empty

    bool operator==(const SocketPacket&) const = default;
};

// Names the protocol keeps for itself: neither side may emit them as events.
bool IsReservedEventName(std::string_view name);

// Ack ids above this are refused: they must survive a JSON number round trip on the server.
// Deeper JSON payloads are refused (see SocketPacket.cpp).
inline constexpr int MAX_JSON_DEPTH = 256;

inline constexpr std::int64_t MAX_ACK_ID = (std::int64_t{1} << 53) - 1;

} // namespace socketio
