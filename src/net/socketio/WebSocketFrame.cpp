/*
 * Builds the bytes of outgoing WebSocket frames and decides which close codes are legal. A close
 * frame is made in two steps: CloseFramePayload gives the body, which the frame functions then
 * wrap and mask like any other payload.
 */
#include "net/socketio/WebSocketFrame.h"

#include <cstring>

namespace socketio {

void AppendWebSocketFrame(std::string& out, WsOpcode opcode, std::string_view payload, std::uint32_t maskKey) {
    const size_t n = payload.size();
    const size_t start = out.size();
    // Two fixed bytes, the extended length and the four mask bytes: 125 payload bytes need a
    // header of 6, 200 need 8, 70000 need 14.
    const size_t header = 2 + (n < 126 ? 0 : n <= 0xFFFF ? 2 : 8) + 4;
    // This may reallocate out, so payload must not point into it.
    out.resize(start + header + n);
    auto* p = reinterpret_cast<unsigned char*>(out.data() + start);
    *p++ = static_cast<unsigned char>(0x80 | static_cast<unsigned>(opcode));
    if (n < 126) {
        *p++ = static_cast<unsigned char>(0x80 | n);
    } else if (n <= 0xFFFF) {
        *p++ = 0x80 | 126;
        *p++ = static_cast<unsigned char>(n >> 8);
        *p++ = static_cast<unsigned char>(n);
    } else {
        *p++ = 0x80 | 127;
        for (int shift = 56; shift >= 0; shift -= 8) *p++ = static_cast<unsigned char>(static_cast<std::uint64_t>(n) >> shift);
    }
    // The key goes out high byte first, and the payload must be masked with the bytes in that same
    // order.
    const unsigned char mask[4] = {static_cast<unsigned char>(maskKey >> 24), static_cast<unsigned char>(maskKey >> 16),
                                   static_cast<unsigned char>(maskKey >> 8), static_cast<unsigned char>(maskKey)};
    std::memcpy(p, mask, 4);
    p += 4;
    const auto* in = reinterpret_cast<const unsigned char*>(payload.data());
    for (size_t i = 0; i < n; ++i) p[i] = in[i] ^ mask[i & 3];
}

std::string EncodeWebSocketFrame(WsOpcode opcode, std::string_view payload, std::uint32_t maskKey) {
    std::string out;
    AppendWebSocketFrame(out, opcode, payload, maskKey);
    return out;
}

std::string CloseFramePayload(int code, std::string_view reason) {
    std::string out;
    out.push_back(static_cast<char>((code >> 8) & 0xFF));
    out.push_back(static_cast<char>(code & 0xFF));
    // Control frames carry at most 125 bytes; never cut a UTF-8 sequence in half.
    size_t len = std::min<size_t>(reason.size(), 123);
    while (len > 0 && len < reason.size() && (static_cast<unsigned char>(reason[len]) & 0xC0) == 0x80) --len;
    // The limit of 123 leaves room for the two code bytes. If a three-byte character fills bytes
    // 121 to 123 of the reason, len steps back from 123 to 121 and the whole character is dropped.
    out.append(reason.substr(0, len));
    return out;
}

bool IsValidCloseCode(int code) {
    if (code >= 3000 && code <= 4999) return true;
    switch (code) {
    case 1000: case 1001: case 1002: case 1003: case 1007: case 1008: case 1009: case 1010: case 1011:
    case 1012: case 1013: case 1014:
        return true;
    default:
        return false;
    }
}

} // namespace socketio
