// Reconnection delays, as the official client computes them.
#include <gtest/gtest.h>

#include <climits>

#include "net/socketio/Backoff.h"

using socketio::Backoff;

namespace {

struct Case {
    long long attempt;
    int delay, max;
    double r, rand;
    int expected;
};

TEST(BackoffTest, FormulaTable) {
    const Case cases[] = {
        // No randomization: delay * 2^(attempt-1), capped.
        {1, 1000, 5000, 0, 0.9, 1000},
        {2, 1000, 5000, 0, 0.9, 2000},
        {3, 1000, 5000, 0, 0.9, 4000},
        {4, 1000, 5000, 0, 0.9, 5000},
        {100, 1000, 5000, 0, 0.9, 5000},
        {LLONG_MAX, 1000, 5000, 0, 0.9, 5000},  // unlimited attempts never overflow
        // The game's fixed delay: delay max equal to delay.
        {1, 1000, 1000, 0, 0.3, 1000},
        {50, 1000, 1000, 0, 0.3, 1000},
        // rand 0.25: floor(2.5) = 2 is even -> subtract floor(0.25 * 0.5 * base).
        {1, 1000, 5000, 0.5, 0.25, 875},
        {2, 1000, 5000, 0.5, 0.25, 1750},
        // rand 0.35: floor(3.5) = 3 is odd -> add floor(0.35 * 0.5 * base).
        {1, 1000, 5000, 0.5, 0.35, 1175},
        {3, 1000, 5000, 0.5, 0.35, 4700},
        // Added jitter is capped too.
        {3, 1000, 4200, 0.5, 0.35, 4200},
        {1, 0, 0, 0.5, 0.35, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Backoff::Compute(c.attempt, c.delay, c.max, c.r, c.rand), c.expected)
            << "attempt " << c.attempt << " delay " << c.delay << " max " << c.max << " r " << c.r << " rand " << c.rand;
    }
}

TEST(BackoffTest, DurationCountsAttemptsAndResetStartsAgain) {
    Backoff b(100, 10000, 0.5, [] { return 0.0; });
    EXPECT_EQ(b.Duration(), 100);
    EXPECT_EQ(b.Duration(), 200);
    EXPECT_EQ(b.Duration(), 400);
    EXPECT_EQ(b.Attempts(), 3);
    b.Reset();
    EXPECT_EQ(b.Attempts(), 0);
    EXPECT_EQ(b.Duration(), 100);
}

TEST(BackoffTest, RandomizedDelaysStayWithinTheirBand) {
    Backoff b(1000, 1000000, 0.5);  // the real random source
    for (int attempt = 1; attempt <= 8; ++attempt) {
        const int base = 1000 << (attempt - 1);
        const int d = b.Duration();
        EXPECT_GE(d, base / 2) << attempt;
        EXPECT_LE(d, base + base / 2) << attempt;
    }
}

} // namespace
