/*
 * Translates between raw Engine.IO text and values: single packets, polling bodies that hold
 * several packets, and the JSON of the OPEN packet. Malformed input comes back as a failed Parsed
 * with a reason, not as an exception. A polling body is split first and each part then decoded as
 * a frame; the data of an Open packet goes on to Handshake::Decode.
 */
#include "net/socketio/EnginePacket.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "net/socketio/Json.h"

namespace socketio {

std::string EnginePacket::Encode() const {
    std::string out;
    out.reserve(data.size() + 1);
    out.push_back(static_cast<char>('0' + static_cast<int>(type)));
    out += data;
    return out;
}

Parsed<EnginePacket> EnginePacket::Decode(std::string_view frame) {
    if (frame.empty()) return Parsed<EnginePacket>::Fail("empty frame");
    const char c = frame.front();
    if (c == 'b') return Parsed<EnginePacket>::Fail("binary packet not supported");
    // This range check is what makes the cast below land on a declared EngineType.
    if (c < '0' || c > '6') return Parsed<EnginePacket>::Fail("unknown packet type");
    EnginePacket p;
    p.type = static_cast<EngineType>(c - '0');
    p.data.assign(frame.substr(1));
    return Parsed<EnginePacket>::Ok(std::move(p));
}

// The parts are views into body, so they must not outlive it. An empty body gives one empty part,
// and a trailing separator adds an empty last part; Decode() refuses both as empty frames.
std::vector<std::string_view> SplitPayload(std::string_view body) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t sep = body.find(PAYLOAD_SEPARATOR, start);
        if (sep == std::string_view::npos) {
            parts.push_back(body.substr(start));
            break;
        }
        parts.push_back(body.substr(start, sep - start));
        start = sep + 1;
    }
    return parts;
}

std::string JoinPayload(const std::vector<std::string>& packets) {
    std::string out;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (i) out.push_back(PAYLOAD_SEPARATOR);
        out += packets[i];
    }
    return out;
}

Parsed<Handshake> Handshake::Decode(std::string_view text) {
    using json = socketio::Json;
    // The false turns exceptions off; a syntax error yields a discarded value, tested next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Parsed<Handshake>::Fail("handshake is not a JSON object");
    Handshake h;
    auto sid = j.find("sid");
    if (sid == j.end() || !sid->is_string() || sid->get_ref<const std::string&>().empty())
        return Parsed<Handshake>::Fail("handshake without sid");
    h.sid = sid->get<std::string>();
    if (auto up = j.find("upgrades"); up != j.end()) {
        if (!up->is_array()) return Parsed<Handshake>::Fail("handshake upgrades is not an array");
        for (const auto& u : *up)
            if (u.is_string()) h.upgrades.push_back(u.get<std::string>());
    }
    // Timings outside these bounds are nonsense from a broken server; refuse rather than
    // arm a timer with a negative or overflowing interval.
    auto readInt = [&](const char* key, long long lo, long long hi, long long& out) -> bool {
        // An absent key is accepted and leaves out untouched, so the default loaded into it before
        // the call stands.
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_number_integer() && !it->is_number_unsigned()) return false;
        // An unsigned value is first cut to hi + 1, so a number above the signed 64-bit range
        // cannot turn negative in the cast. With hi = 86400000, a huge value becomes 86400001 and
        // fails the range check.
        long long v = it->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                     it->get<unsigned long long>(), static_cast<unsigned long long>(hi) + 1))
                                               : it->get<long long>();
        if (v < lo || v > hi) return false;
        out = v;
        return true;
    };
    long long interval = h.pingInterval, timeout = h.pingTimeout, maxPayload = h.maxPayload;
    constexpr long long MAX_TIMER_MS = 24LL * 3600 * 1000;
    if (!readInt("pingInterval", 1, MAX_TIMER_MS, interval)) return Parsed<Handshake>::Fail("handshake pingInterval out of range");
    if (!readInt("pingTimeout", 1, MAX_TIMER_MS, timeout)) return Parsed<Handshake>::Fail("handshake pingTimeout out of range");
    if (!readInt("maxPayload", 1, 1LL << 40, maxPayload)) return Parsed<Handshake>::Fail("handshake maxPayload out of range");
    // Both timings are at most 86400000 here, which fits an int.
    h.pingInterval = static_cast<int>(interval);
    h.pingTimeout = static_cast<int>(timeout);
    h.maxPayload = maxPayload;
    return Parsed<Handshake>::Ok(std::move(h));
}

} // namespace socketio
