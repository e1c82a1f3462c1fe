#pragma once

#include <string_view>

namespace socketio {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. What WebSocket text
// frames and JSON strings must be.
bool IsValidUtf8(std::string_view text);

} // namespace socketio
