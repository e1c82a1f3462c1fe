/*
 * Reads a millisecond clock for measuring intervals: time since boot on Linux, elsewhere time
 * since the first call, so only differences between readings count.
 */
#include "net/socketio/Clock.h"

#if defined(__linux__)
#include <time.h>
#else
#include <QElapsedTimer>
#endif

namespace socketio {

std::int64_t NowMs() {
#if defined(__linux__)
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#else
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
#endif
}

} // namespace socketio
