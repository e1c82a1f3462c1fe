/*
 * Cuts a line to length, passes debug and info on at once, and counts warnings against a window
 * that opens with the first warning after the previous one ran out.
 */
#include "net/socketio/LogRateLimit.h"

#include "net/socketio/Clock.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace socketio {

LogRateLimit::LogRateLimit(LogSink inner, Options options) : _inner(std::move(inner)), _options(std::move(options)) {
    if (!_options.now) _options.now = NowMs;
}

void LogRateLimit::Write(LogLevel level, std::string_view message) {
    if (!_inner) return;
    std::size_t cut = std::min(message.size(), _options.maxLine);
    // Never in the middle of a UTF-8 sequence.
    while (cut < message.size() && cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
    std::string line(message.substr(0, cut));
    if (cut < message.size()) line += "…";
    if (level != LogLevel::Warning) {
        _inner(level, line);
        return;
    }
    const std::int64_t now = _options.now();
    // A clock that went backwards also opens a new window; otherwise warnings could stay blocked
    // until it caught up.
    if (!_started || now - _windowStart >= _options.windowMs || now < _windowStart) {
        _started = true;
        _windowStart = now;
        _inWindow = 0;
        if (_suppressed > 0) {
            // The summary uses up one place of the new window: with a burst of 20, it and 19
            // warnings get through.
            ++_inWindow;
            _inner(LogLevel::Warning, std::to_string(_suppressed) + " more warning(s) were left out of the log");
            _suppressed = 0;
        }
    }
    if (_inWindow >= _options.burst) {
        ++_suppressed;
        return;
    }
    ++_inWindow;
    _inner(LogLevel::Warning, line);
}

LogSink LogRateLimit::Wrap(LogSink inner, Options options) {
    // Copies of the returned sink share this one limiter, and so one count.
    auto limit = std::make_shared<LogRateLimit>(std::move(inner), std::move(options));
    return [limit](LogLevel level, std::string_view message) { limit->Write(level, message); };
}

} // namespace socketio
