#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/socketio/Log.h"

namespace socketio {

// Lets through at most `burst` warnings per window; the rest are counted, and the first line
// of a later window says how many were left out. A server (or a network) that floods the
// client with bad packets must not fill the disk with the log of them. Lines are cut to
// `maxLine` bytes. Debug and info lines pass untouched: they are off in a shipped build.
class LogRateLimit {
public:
    struct Options {
        int burst = 20;
        std::int64_t windowMs = 10000;
        std::size_t maxLine = 300;
        std::function<std::int64_t()> now;  // empty: NowMs
    };

    LogRateLimit(LogSink inner, Options options);

    void Write(LogLevel level, std::string_view message);
    // The limiter as a sink for ManagerOptions::log; it shares this limiter's state.
    static LogSink Wrap(LogSink inner, Options options);

    std::int64_t Suppressed() const { return _suppressed; }

private:
    LogSink _inner;
    Options _options;
    std::int64_t _windowStart = 0;
    bool _started = false;
    int _inWindow = 0;
    std::int64_t _suppressed = 0;
};

} // namespace socketio
