/*
 * Turns a running attempt counter into reconnection delays: Duration() counts the attempt first
 * and hands the settings to the pure Compute(), so delays double until the cap or a Reset().
 */
#include "net/socketio/Backoff.h"

#include <algorithm>
#include <cmath>

#include <QRandomGenerator>

namespace socketio {

Backoff::Backoff(int delayMs, int delayMaxMs, double randomization, Random random)
    : _delayMs(std::max(0, delayMs)),
      _delayMaxMs(std::max(0, delayMaxMs)),
      _randomization(std::clamp(randomization, 0.0, 1.0)),
      _random(std::move(random)) {
    if (!_random) _random = [] { return QRandomGenerator::global()->generateDouble(); };
}

int Backoff::Duration() {
    ++_attempts;
    return Compute(_attempts, _delayMs, _delayMaxMs, _randomization, _randomization > 0 ? _random() : 0.0);
}

int Backoff::Compute(std::int64_t attempt, int delayMs, int delayMaxMs, double randomization, double rand01) {
    // 2^(attempt-1) overflows quickly with unlimited attempts; past the cap it no longer matters.
    const double exponent = static_cast<double>(std::min<std::int64_t>(std::max<std::int64_t>(attempt, 1) - 1, 64));
    // Attempt 3 with a delay of 1000 gives 1000 * 2^2 = 4000.
    double ms = static_cast<double>(delayMs) * std::pow(2.0, exponent);
    if (randomization > 0) {
        const double deviation = std::floor(rand01 * randomization * ms);
        // The first decimal of rand01 picks the sign: 0.25 gives 2, even, so with randomization
        // 0.5 and base 4000 the deviation of 500 is subtracted, leaving 3500.
        ms = (static_cast<long long>(std::floor(rand01 * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    ms = std::min(ms, static_cast<double>(delayMaxMs));
    return static_cast<int>(std::max(0.0, ms));
}

} // namespace socketio
