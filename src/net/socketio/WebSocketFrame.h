#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/socketio/Utf8.h"

namespace socketio {

// WebSocket (RFC 6455) frame opcodes.
enum class WsOpcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

// Close codes this client sends or tells apart.
inline constexpr int WS_CLOSE_NORMAL = 1000;
inline constexpr int WS_CLOSE_PROTOCOL_ERROR = 1002;
inline constexpr int WS_CLOSE_NO_STATUS = 1005;
inline constexpr int WS_CLOSE_ABNORMAL = 1006;
inline constexpr int WS_CLOSE_INVALID_DATA = 1007;
inline constexpr int WS_CLOSE_TOO_BIG = 1009;

// One complete frame as a client sends it: FIN set, masked with maskKey (the caller draws a
// fresh random key per frame). Pure code, no Qt, so the unit tests and the fuzzer call it.
std::string EncodeWebSocketFrame(WsOpcode opcode, std::string_view payload, std::uint32_t maskKey);
// The same appended to out, so several frames go out in one write.
void AppendWebSocketFrame(std::string& out, WsOpcode opcode, std::string_view payload, std::uint32_t maskKey);

// The payload of a close frame: the code big-endian, then the reason (cut to fit 125 bytes).
std::string CloseFramePayload(int code, std::string_view reason = {});

// Whether a close code may appear on the wire (1005, 1006 and 1015 may not; 3000–4999 are free).
bool IsValidCloseCode(int code);

} // namespace socketio
