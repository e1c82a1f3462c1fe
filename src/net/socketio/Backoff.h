#pragma once

#include <cstdint>
#include <functional>

namespace socketio {

// Reconnection delays as the official client computes them: base = delay * 2^(attempt-1); with
// randomization r a deviation of floor(rand * r * base) is added or subtracted (the sign comes
// from the same random number), then the result is capped at delayMax.
class Backoff {
public:
    using Random = std::function<double()>;  // uniform in [0, 1)

    Backoff(int delayMs, int delayMaxMs, double randomization, Random random = {});

    // Delay before the next attempt; counts that attempt.
    int Duration();
    void Reset() { _attempts = 0; }
    std::int64_t Attempts() const { return _attempts; }

    // The pure formula, for tests: attempt counts from 1.
    static int Compute(std::int64_t attempt, int delayMs, int delayMaxMs, double randomization, double rand01);

private:
    int _delayMs;
    int _delayMaxMs;
    double _randomization;
    Random _random;
    std::int64_t _attempts = 0;
};

} // namespace socketio
