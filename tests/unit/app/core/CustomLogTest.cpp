#include "app/core/CustomLog.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct CapturedLine { LogSeverity severity; std::string text; };

class CustomLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = customlog::SetSink([this](LogSeverity s, std::string_view line) {
            lines.push_back({s, std::string(line)});
        });
    }
    void TearDown() override { customlog::SetSink(previous); }
    customlog::Sink previous;
    std::vector<CapturedLine> lines;
};

TEST_F(CustomLogTest, SwitchedOffWritesNothing) {
    using Off = BasicCustomLog<false>;
    Off::Log("a");
    Off::Log("[DataManager]", "b");
    Off::LogWarning("c");
    Off::LogWarning("[GameManager] ", "d");
    Off::LogError("e");
    Off::LogError("[SocketHandler] ", "f");
    EXPECT_TRUE(lines.empty());
}

TEST_F(CustomLogTest, SwitchedOnWritesEachSeverityWithItsTag) {
    using On = BasicCustomLog<true>;
    On::Log("[DataManager]", "roster cleared");
    On::LogWarning("[GameManager] ", "no internet");
    On::LogError("plain");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].severity, LogSeverity::Info);
    EXPECT_EQ(lines[0].text, "[DataManager] roster cleared");
    EXPECT_EQ(lines[1].severity, LogSeverity::Warning);
    EXPECT_EQ(lines[1].text, "[GameManager] no internet") << "a tag's own trailing space is kept, not doubled";
    EXPECT_EQ(lines[2].severity, LogSeverity::Error);
    EXPECT_EQ(lines[2].text, "plain");
}

TEST(CustomLogCompose, KeepsTagsThatCarryTheirOwnSeparator) {
    EXPECT_EQ(customlog::Compose("[ CommonViews ]  : ", "x"), "[ CommonViews ]  : x");
    EXPECT_EQ(customlog::Compose("[Network Checked] => ", "up"), "[Network Checked] => up");
    EXPECT_EQ(customlog::Compose("", "x"), "x");
}

} // namespace
