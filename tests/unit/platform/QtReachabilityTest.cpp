/*
 * Checks how QtReachability turns a list of network interfaces into one reachable flag and when it
 * reports a change. Most tests swap the real scan for a lambda that returns the fixture's list, so
 * editing that list and causing a new scan plays a network change. A new scan comes from Recheck,
 * from the timer or from a message on a watched descriptor, and the tests separate these three.
 * The last tests use the machine's real interfaces.
 */
#include "platform/qt/QtReachability.h"

#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using platform::QtReachability;
using Iface = QtReachability::InterfaceState;

namespace {

// One row of the rule's table. The flags of an interface stand in the order up, running, loopback,
// so {true, false, false} is up but not running.
struct ScanCase {
    const char* what;
    std::vector<Iface> interfaces;
    bool reachable;
    // Found by GoogleTest through argument-dependent lookup, so a failing case is printed by its
    // name.
    friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }
};

class InterfaceRule : public ::testing::TestWithParam<ScanCase> {};

TEST_P(InterfaceRule, OnlyUpRunningNonLoopbackCounts) {
    EXPECT_EQ(QtReachability::AnyUsable(GetParam().interfaces), GetParam().reachable) << GetParam().what;
}

// In the last row the loopback entry {true, true, true} does not count, but {true, true, false}
// beside it does, so one usable interface is enough.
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
        // Reads the member at each scan, so a test changes the network by assigning to interfaces.
        o.scanner = [this] { return interfaces; };
        auto r = std::make_unique<QtReachability>(o);
        // Subscribed after construction, so events holds only what is reported from here on.
        sub = r->OnReachabilityChanged().Subscribe([this](bool v) { events.push_back(v); });
        return r;
    }
    std::vector<Iface> interfaces{{true, true, false}};
    std::vector<bool> events;
    engine::Subscription sub;
};

// Four rechecks see usable, loopback, loopback, usable; only the second and the fourth differ from
// the state before, which gives {false, true}.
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
    // Clearing the override brings back the scanned state without another Recheck: the false came
    // from forcing, the true comes from this call.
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
    // Changed after construction and with no Recheck, so only the 10 ms timer can bring the new
    // state in.
    interfaces = {};
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !r.IsInternetReachable(); }, 5000));
}

// The kernel's change messages stand in as datagrams on a socket pair: the watch reads them,
// the scan is asked again, and no timer runs meanwhile.
class QtReachabilityWatchTest : public QtReachabilityTest {
protected:
    // The test keeps one end of the pair in kernel and hands the other over as watchFd.
    // SOCK_SEQPACKET keeps message borders, so each send arrives as its own message. The timer's
    // hour is far beyond the 5 second waits, so a change seen in time came through the watch.
    std::unique_ptr<QtReachability> MakeWatched(bool later) {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        kernel = pair[1];
        QtReachability::Options o;
        o.backendLater = later;
        o.watchFd = pair[0];
        o.scanIntervalMs = 3600 * 1000;
        o.scanner = [this] { ++scans; return interfaces; };
        auto r = std::make_unique<QtReachability>(o);
        sub = r->OnReachabilityChanged().Subscribe([this](bool v) { events.push_back(v); });
        return r;
    }
    // The byte carries no state: a message only prompts a scan, so interfaces has to be set before
    // calling this.
    void Tell(int messages = 1) {
        for (int i = 0; i < messages; ++i) ASSERT_EQ(::send(kernel, "x", 1, 0), 1);
    }
    // Skips an end that the test has already closed and marked with -1.
    void TearDown() override {
        if (kernel >= 0) ::close(kernel);
    }
    int kernel = -1;
    int scans = 0;
};

TEST_F(QtReachabilityWatchTest, AChangeTheKernelTellsOfIsSeenWithoutPolling) {
    auto r = MakeWatched(false);
    EXPECT_TRUE(r->UsesSystemBackend());
    EXPECT_FALSE(r->Polls());
    EXPECT_TRUE(r->IsInternetReachable());

    interfaces = {{true, false, false}};  // the cable pulled
    Tell();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !r->IsInternetReachable(); }, 5000));
    EXPECT_EQ(events, (std::vector<bool>{false}));

    // A burst (the link and its addresses) read in one go is one look at the interfaces.
    interfaces = {{true, true, false}};
    // Taken after the first change has settled, so the difference counts the burst alone. All five
    // messages are queued before WaitUntil lets the watch read, and together they cost one scan.
    const int before = scans;
    Tell(5);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return r->IsInternetReachable(); }, 5000));
    EXPECT_EQ(scans - before, 1);
    EXPECT_EQ(events, (std::vector<bool>{false, true}));
    EXPECT_FALSE(r->Polls());
}

// With backendLater the object starts out polling; StartSystemBackend swaps the timer for the
// watch, and from then on a message is enough.
TEST_F(QtReachabilityWatchTest, TheTimerRunsUntilTheWatchStartsLater) {
    auto r = MakeWatched(true);
    EXPECT_FALSE(r->UsesSystemBackend());
    EXPECT_TRUE(r->Polls());
    r->StartSystemBackend();
    EXPECT_TRUE(r->UsesSystemBackend());
    EXPECT_FALSE(r->Polls());
    interfaces = {};
    Tell();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !r->IsInternetReachable(); }, 5000));
}

TEST_F(QtReachabilityWatchTest, AWatchThatGoesAwayLeavesItToTheTimer) {
    auto r = MakeWatched(false);
    ASSERT_FALSE(r->Polls());
    ::close(kernel);
    // Keeps TearDown from closing the same number again. The closed peer reads as end of file on
    // the watched end, which has to bring the timer back.
    kernel = -1;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return r->Polls(); }, 5000));
    EXPECT_FALSE(r->UsesSystemBackend());
    // The scan still answers when asked.
    interfaces = {};
    r->Recheck();
    EXPECT_FALSE(r->IsInternetReachable());
}

TEST_F(QtReachabilityTest, RealScanSeesTheLoopbackAndIgnoresIt) {
    const auto found = QtReachability::ScanInterfaces();
    // Needs a machine that lists at least one interface, and further down a loopback one.
    ASSERT_FALSE(found.empty());
    std::vector<Iface> loopbacks;
    for (const auto& i : found)
        if (i.loopback) loopbacks.push_back(i);
    ASSERT_FALSE(loopbacks.empty()) << "no loopback interface on this machine";
    EXPECT_FALSE(QtReachability::AnyUsable(loopbacks));
}

} // namespace

namespace {

// On this machine: the kernel's changes are watched (Linux has netlink), nothing polls, and
// the answer is the scan's.
TEST(QtReachabilitySystem, TheKernelIsWatchedAndTheScanAnswers) {
    testsupport::EnsureQtApp();
    QtReachability::Options o;
    QtReachability r(o);
#ifdef __linux__
    EXPECT_TRUE(r.UsesSystemBackend());
#endif
    // Holds on every platform: either the system watch or the timer is at work, not both and not
    // neither.
    EXPECT_NE(r.UsesSystemBackend(), r.Polls());
    // Compared with a fresh scan instead of a fixed value, so the test passes with or without a
    // network.
    EXPECT_EQ(r.IsInternetReachable(), QtReachability::AnyUsable(QtReachability::ScanInterfaces()));
}

} // namespace
