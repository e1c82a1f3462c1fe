#include "platform/qt/QtReachability.h"

#include "QtTestApp.h"

#include <gtest/gtest.h>

using platform::QtReachability;
using Iface = QtReachability::InterfaceState;

namespace {

struct ScanCase {
    const char* what;
    std::vector<Iface> interfaces;
    bool reachable;
    friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }
};

class InterfaceRule : public ::testing::TestWithParam<ScanCase> {};

TEST_P(InterfaceRule, OnlyUpRunningNonLoopbackCounts) {
    EXPECT_EQ(QtReachability::AnyUsable(GetParam().interfaces), GetParam().reachable) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceRule,
    ::testing::Values(ScanCase{"none", {}, false},
                      ScanCase{"loopback only", {{true, true, true}}, false},
                      ScanCase{"up, not running (cable out)", {{true, false, false}}, false},
                      ScanCase{"running, not up", {{false, true, false}}, false},
                      ScanCase{"ethernet", {{true, true, false}}, true},
                      ScanCase{"loopback and wifi", {{true, true, true}, {true, true, false}}, true}));

class QtReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::EnsureQtApp(); }
    std::unique_ptr<QtReachability> Make() {
        QtReachability::Options o;
        o.useSystemBackend = false;
        o.scanner = [this] { return interfaces; };
        auto r = std::make_unique<QtReachability>(o);
        sub = r->OnReachabilityChanged().Subscribe([this](bool v) { events.push_back(v); });
        return r;
    }
    std::vector<Iface> interfaces{{true, true, false}};
    std::vector<bool> events;
    engine::Subscription sub;
};

TEST_F(QtReachabilityTest, RecheckFollowsTheInterfacesAndReportsFlipsOnly) {
    auto r = Make();
    EXPECT_TRUE(r->IsInternetReachable());
    r->Recheck();
    EXPECT_TRUE(events.empty());
    interfaces = {{true, true, true}};
    r->Recheck();
    EXPECT_FALSE(r->IsInternetReachable());
    r->Recheck();
    interfaces = {{true, true, false}};
    r->Recheck();
    EXPECT_EQ(events, (std::vector<bool>{false, true}));
}

TEST_F(QtReachabilityTest, OverrideWinsUntilCleared) {
    auto r = Make();
    r->SetOverride(false);
    EXPECT_FALSE(r->IsInternetReachable());
    EXPECT_EQ(r->Override(), false);
    // The system changing underneath is not seen while forced.
    interfaces = {};
    r->Recheck();
    interfaces = {{true, true, false}};
    r->Recheck();
    EXPECT_FALSE(r->IsInternetReachable());
    r->SetOverride(std::nullopt);
    EXPECT_TRUE(r->IsInternetReachable());
    EXPECT_EQ(events, (std::vector<bool>{false, true}));
    // Forcing the value it already has is not a change.
    r->SetOverride(true);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(QtReachabilityTest, TheTimerRechecks) {
    QtReachability::Options o;
    o.useSystemBackend = false;
    o.scanIntervalMs = 10;
    o.scanner = [this] { return interfaces; };
    QtReachability r(o);
    interfaces = {};
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !r.IsInternetReachable(); }, 5000));
}

TEST_F(QtReachabilityTest, RealScanSeesTheLoopbackAndIgnoresIt) {
    const auto found = QtReachability::ScanInterfaces();
    ASSERT_FALSE(found.empty());
    std::vector<Iface> loopbacks;
    for (const auto& i : found)
        if (i.loopback) loopbacks.push_back(i);
    ASSERT_FALSE(loopbacks.empty()) << "no loopback interface on this machine";
    EXPECT_FALSE(QtReachability::AnyUsable(loopbacks));
}

} // namespace

namespace {

// Whatever this machine offers: with a backend its answer is used, without one the scan's.
TEST(QtReachabilitySystem, BackendOrScanAnswers) {
    testsupport::EnsureQtApp();
    QtReachability::Options o;
    QtReachability r(o);
    if (r.UsesSystemBackend()) GTEST_SKIP() << "network information backend loaded; its answer is the system's";
    EXPECT_EQ(r.IsInternetReachable(), QtReachability::AnyUsable(QtReachability::ScanInterfaces()));
}

} // namespace
