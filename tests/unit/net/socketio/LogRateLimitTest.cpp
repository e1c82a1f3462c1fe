// The socket layer's warnings are rate-limited: a flood of bad packets leaves a bounded log that
// still says how much was left out. Hand-ticked clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/socketio/LogRateLimit.h"

using socketio::LogLevel;
using socketio::LogRateLimit;

namespace {

// Settings as the tests show them: 3 warnings per window, a window of 10000 clock units, lines of
// at most 12 bytes. The lambdas capture this, so a copied Fixture would still write to the
// original. now and lines are declared before limit so that they exist when it is built.
struct Fixture {
    std::int64_t now = 1000;
    std::vector<std::string> lines;
    LogRateLimit limit{[this](LogLevel, std::string_view m) { lines.emplace_back(m); },
                       {3, 10000, 12, [this] { return now; }}};
};

TEST(LogRateLimitTest, AFloodIsCutToTheBurstAndTheNextWindowSaysHowMuchWasLeftOut) {
    Fixture f;
    for (int i = 0; i < 1000; ++i) f.limit.Write(LogLevel::Warning, "bad " + std::to_string(i));
    EXPECT_EQ(f.lines, (std::vector<std::string>{"bad 0", "bad 1", "bad 2"}));
    // 1000 writes less the burst of 3.
    EXPECT_EQ(f.limit.Suppressed(), 997);

    f.now += 9999;  // still the same window
    f.limit.Write(LogLevel::Warning, "more");
    EXPECT_EQ(f.lines.size(), 3u);
    // The clock now stands at 11000, exactly 10000 after the first write, and that already opens a
    // new window.
    f.now += 1;
    f.limit.Write(LogLevel::Warning, "later");
    ASSERT_EQ(f.lines.size(), 5u);
    // The 997 from the flood plus "more". This summary is not cut to 12 bytes itself.
    EXPECT_EQ(f.lines[3], "998 more warning(s) were left out of the log");
    EXPECT_EQ(f.lines[4], "later");
    EXPECT_EQ(f.limit.Suppressed(), 0);
}

TEST(LogRateLimitTest, LinesAreCutWithoutSplittingACharacterAndOtherLevelsPass) {
    struct Case { std::string in, out; };
    // The limit counts bytes before the ellipsis, which is added on top.
    const Case cases[] = {
        {"short", "short"},
        {"exactly12chr", "exactly12chr"},
        {"thirteen char", "thirteen cha…"},
        {"elevenchars\xc3\xa4tail", "elevenchars…"},  // the 12th byte starts "ä": not split
    };
    for (const Case& c : cases) {
        // A new limiter per case, as four warnings in one window would exceed the burst of 3.
        Fixture f;
        f.limit.Write(LogLevel::Warning, c.in);
        ASSERT_EQ(f.lines.size(), 1u);
        EXPECT_EQ(f.lines[0], c.out) << c.in;
    }
    Fixture f;
    for (int i = 0; i < 50; ++i) f.limit.Write(LogLevel::Info, "info");
    EXPECT_EQ(f.lines.size(), 50u) << "info lines are not limited (a shipped build has them off)";
}

TEST(LogRateLimitTest, AClockThatGoesBackStartsAFreshWindow) {
    Fixture f;
    for (int i = 0; i < 5; ++i) f.limit.Write(LogLevel::Warning, "x");
    f.now -= 500;
    f.limit.Write(LogLevel::Warning, "after");
    // Only the last line is checked, since a summary of the two dropped warnings may come before
    // it.
    EXPECT_EQ(f.lines.back(), "after");
}

} // namespace
