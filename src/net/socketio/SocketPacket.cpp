/*
 * Turns Socket.IO packets into text and back. Encode writes type digit, attachment count,
 * namespace, ack id and JSON in that order; Decode walks the same order with one index, then lets
 * PayloadValid judge the payload against the type. Encode makes no such check, so a packet built
 * by hand can yield text that Decode refuses. EventName and EventArgs read the payload without
 * changing it.
 */
#include "net/socketio/SocketPacket.h"

#include <array>

#include "net/socketio/JsonParser.h"

namespace socketio {

using json = socketio::Json;

namespace {

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An absent payload is not the same as a JSON null: CONNECT may come without data, but null is
// refused because it is not an object. The empty() test must stay ahead of [0], which does no
// bounds check on a const array.
bool PayloadValid(SocketType type, const std::optional<json>& data) {
    switch (type) {
    case SocketType::Connect:
        return !data || data->is_object();
    case SocketType::Disconnect:
        return !data;
    case SocketType::ConnectError:
        return data && (data->is_object() || data->is_string());
    case SocketType::Event:
    case SocketType::BinaryEvent:
        return data && data->is_array() && !data->empty() && (*data)[0].is_string() &&
               !IsReservedEventName((*data)[0].get_ref<const std::string&>());
    case SocketType::Ack:
    case SocketType::BinaryAck:
        return data && data->is_array();
    }
    return false;
}

} // namespace

bool IsReservedEventName(std::string_view name) {
    static constexpr std::array<std::string_view, 6> RESERVED = {
        "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};
    for (auto r : RESERVED)
        if (r == name) return true;
    return false;
}

std::string SocketPacket::Encode() const {
    std::string out;
    out.push_back(static_cast<char>('0' + static_cast<int>(type)));
    if (type == SocketType::BinaryEvent || type == SocketType::BinaryAck) {
        out += std::to_string(attachments);
        out.push_back('-');
    }
    // The default namespace is left out; Decode then keeps the "/" that nsp starts with, so the
    // value survives the round trip.
    if (!nsp.empty() && nsp != "/") {
        out += nsp;
        out.push_back(',');
    }
    // No separator follows the id: a valid payload starts with [, { or a quote, so the digits end
    // by themselves.
    if (id) out += std::to_string(*id);
    if (data) out += Dump(*data);
    return out;
}

Parsed<SocketPacket> SocketPacket::Decode(std::string_view s) {
    using P = Parsed<SocketPacket>;
    if (s.empty()) return P::Fail("empty packet");
    if (s[0] < '0' || s[0] > '6') return P::Fail("unknown packet type");
    SocketPacket p;
    p.type = static_cast<SocketType>(s[0] - '0');
    size_t i = 1;

    if (p.type == SocketType::BinaryEvent || p.type == SocketType::BinaryAck) {
        const size_t start = i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        // At most six digits, so std::stoi below can neither overflow nor throw. In 51-["x"] the
        // count is 1 and i ends up on the bracket.
        if (i == start || i >= s.size() || s[i] != '-' || i - start > 6) return P::Fail("illegal attachments");
        p.attachments = std::stoi(std::string(s.substr(start, i - start)));
        ++i;  // '-'
    }

    if (i < s.size() && s[i] == '/') {
        const size_t comma = s.find(',', i);
        // Without a comma the namespace takes all the remaining text, as in 0/admin, and no id or
        // payload can follow.
        if (comma == std::string_view::npos) {
            p.nsp.assign(s.substr(i));
            i = s.size();
        } else {
            p.nsp.assign(s.substr(i, comma - i));
            i = comma + 1;
        }
    }

    if (i < s.size() && IsDigit(s[i])) {
        const size_t start = i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        // Sixteen digits always fit in 64 bits, so std::stoll cannot throw. 9007199254740992
        // passes this test and is caught by the next one, being one above MAX_ACK_ID.
        if (i - start > 16) return P::Fail("ack id too long");
        const std::int64_t id = std::stoll(std::string(s.substr(start, i - start)));
        if (id > MAX_ACK_ID) return P::Fail("ack id too large");
        p.id = id;
    }

    if (i < s.size()) {
        // Nesting is limited because the JSON library prints and copies recursively: a hostile
        // payload of a million brackets would overflow the stack later.
        p.data.emplace();
        switch (JsonParser::Parse(s.substr(i), *p.data, MAX_JSON_DEPTH)) {
        case JsonParser::Result::Ok:
            break;
        case JsonParser::Result::TooDeep:
            return P::Fail("payload nested too deeply");
        case JsonParser::Result::Invalid:
            return P::Fail("invalid JSON payload");
        }
    }
    if (!PayloadValid(p.type, p.data)) return P::Fail("invalid payload");
    return P::Ok(std::move(p));
}

std::string SocketPacket::EventName() const {
    if (data && data->is_array() && !data->empty() && (*data)[0].is_string()) return (*data)[0].get<std::string>();
    return {};
}

json SocketPacket::EventArgs() const {
    json args = json::array();
    if (!data || !data->is_array()) return args;
    // Acks carry no name, so their arguments start at 0: the event ["chat",1,2] and the ack [1,2]
    // both give [1,2].
    const size_t first = (type == SocketType::Ack || type == SocketType::BinaryAck) ? 0 : 1;
    for (size_t k = first; k < data->size(); ++k) args.push_back((*data)[k]);
    return args;
}

} // namespace socketio
