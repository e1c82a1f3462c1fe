#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/socketio/Parsed.h"

namespace socketio {

// Engine.IO 4 packet types: one digit at the start of every text frame.
enum class EngineType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

// One Engine.IO packet in its text form. Pure value code: no Qt, no I/O, so the unit tests and
// the fuzzer call it directly.
struct EnginePacket {
    EngineType type = EngineType::Noop;
    std::string data;

    std::string Encode() const;
    // A text frame as it arrived. Binary packets ("b" + base64, polling only) are reported as
    // errors: this client carries text only.
    static Parsed<EnginePacket> Decode(std::string_view frame);

    bool operator==(const EnginePacket&) const = default;
};

// Long-polling bodies carry several packets separated by the record separator byte.
inline constexpr char PAYLOAD_SEPARATOR = '\x1e';
std::vector<std::string_view> SplitPayload(std::string_view body);
std::string JoinPayload(const std::vector<std::string>& packets);

// The server's OPEN packet.
struct Handshake {
    std::string sid;
    std::vector<std::string> upgrades;
    int pingInterval = 25000;
    int pingTimeout = 20000;
    long long maxPayload = 1000000;

    static Parsed<Handshake> Decode(std::string_view json);
};

} // namespace socketio
