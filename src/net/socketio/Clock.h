#pragma once

#include <cstdint>

namespace socketio {

// Milliseconds on a clock that keeps counting while the device sleeps (CLOCK_BOOTTIME where
// there is one), so a heartbeat deadline checked after a suspend sees the real time passed.
std::int64_t NowMs();

} // namespace socketio
