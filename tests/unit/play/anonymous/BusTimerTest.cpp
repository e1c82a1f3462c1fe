/*
 * Checks the countdown bar against a wall clock that advances with the engine's frames, so a
 * countdown of twenty seconds needs no real waiting. The expected numbers follow one rule: at e
 * whole seconds after the start the bar heads for (e + 1) / limit, held between 0 and 1, and the
 * end is announced one step, about a second, after the step that fills it. The announcement is a
 * static event; the fixture subscribes to it and notes how often and when it fired.
 */
#include "play/anonymous/timer/BusTimer.h"

#include "QtTestApp.h"
#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/Slider.h"
#include "engine/design/Theme.h"
#include "engine/core/Screen.h"
#include "engine/core/SubscriptionList.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using engine::Element;

namespace {

// A timer on a bare engine whose wall clock moves with the frames; the time limit and the
// question's start time are the test's.
class BusTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        engine::EngineOptions options;
        auto clock = std::make_unique<engine::ManualWallClock>();
        // Taken before the move, because the engine owns the clock from then on.
        wallClock = clock.get();
        options.wallClock = std::move(clock);
        eng = std::make_unique<engine::Engine>(std::move(options));
        screen = eng->Root()->AddChild(QStringLiteral("Screen"));
        screen->Stretch();
        BusTimer::Sources sources;
        // Both sources read the fixture's fields when called, so a test can change the limit or
        // the start time after SetUp.
        sources.timeLimitPerQuestion = [this] { return timeLimit; };
        sources.questionStartedAt = [this] { return startedAt; };
        timer = BusTimer::Create(screen, QStringLiteral("busTimer"), sources);
        subscriptions += BusTimer::OnLocalTimerEnded.Subscribe([this] {
            ++ended;
            endedAtMs = NowMs();
        });
        eng->Tick(1.0 / 60);
    }
    void TearDown() override {
        // The event is static and its handler uses this fixture and its engine, so it has to be
        // unsubscribed before the engine goes.
        subscriptions.Clear();
        eng.reset();
        engine::Screen::Reset();
    }

    std::int64_t NowMs() const { return eng->NowUtc().toMSecsSinceEpoch(); }
    // The start time `seconds` from now (negative: in the past), as the server writes it.
    std::string StartAt(double seconds) const { return std::to_string(NowMs() + std::int64_t(seconds * 1000)); }
    void Show() {
        timer->GetElement()->SetActive(true);
        eng->Tick(1.0 / 60);
    }
    void Advance(double seconds) { eng->Advance(seconds); }
    engine::Element* Stripes() const { return timer->SliderBusTimer()->FillRect()->Find(u"imgHurryStripes"); }
    QColor FillColor() const { return timer->SliderBusTimer()->FillRect()->GetComponent<engine::Image>()->Color(); }

    std::unique_ptr<engine::Engine> eng;
    engine::ManualWallClock* wallClock = nullptr;
    Element* screen = nullptr;
    BusTimer* timer = nullptr;
    engine::SubscriptionList subscriptions;
    int timeLimit = 20;
    std::string startedAt;
    int ended = 0;
    std::int64_t endedAtMs = 0;
};

// With a limit of 20 and a start right now, the step at e = 0 fills to 1/20, e = 1 to 2/20 and e =
// 6 to 7/20. The checks stand 0.85 s past a whole second, when the step's movement is over and the
// next one is not yet due.
TEST_F(BusTimerTest, CountsFromTheServerStartAndAnnouncesOnceAboutTheLimitLater) {
    Show();
    const std::int64_t t0 = NowMs();
    timer->StartBusTimer(std::to_string(t0));
    Advance(0.85);
    EXPECT_NEAR(timer->Value(), 1.0 / 20, 1e-9);
    Advance(1.0);
    EXPECT_NEAR(timer->Value(), 2.0 / 20, 1e-9);
    Advance(5.0);
    EXPECT_NEAR(timer->Value(), 7.0 / 20, 1e-9);
    EXPECT_EQ(FillColor(), design::accent);
    EXPECT_FALSE(Stripes()->ActiveSelf());
    Advance(19.85 - 6.85); // the step at e = 19 has filled the bar; the next one is due at 20 s
    EXPECT_DOUBLE_EQ(timer->Value(), 1.0);
    EXPECT_EQ(FillColor(), design::primary) << "the last quarter hurries";
    EXPECT_TRUE(Stripes()->ActiveSelf()) << "and says so by a pattern, not by colour alone";
    EXPECT_EQ(ended, 0);
    Advance(0.5);
    EXPECT_EQ(ended, 1);
    // About L seconds after the start time (the waits end on frame boundaries).
    EXPECT_NEAR(double(endedAtMs - t0) / 1000.0, 20.0, 0.5);
    EXPECT_FALSE(timer->IsCounting());
    Advance(5);
    EXPECT_EQ(ended, 1) << "the event fires once per countdown";
    EXPECT_DOUBLE_EQ(timer->Value(), 1.0) << "the bar stays full until the next reset";
}

// A first step at e = 15 goes straight to 16/20. At e = 90 the target of 91/20 is held at 1, and
// the end still waits for the following step, which falls within the 0.85 + 0.3 seconds of each
// case.
TEST_F(BusTimerTest, FirstStepJumpsToWhereTheQuestionStands) {
    struct Case {
        double startOffset; // seconds from now
        double valueAfterFirstStep;
        bool endsAboutOneSecondLater;
    } cases[] = {
        {-15, 16.0 / 20, false}, // late join
        {-90, 1.0, true},        // already over: full at once, announced a second later
        {-19, 1.0, true},        // e = L - 1 already fills it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startOffset);
        // The cases share one timer, so the earlier countdown and its event count have to be
        // cleared first.
        timer->ResetTimer();
        ended = 0;
        Show();
        timer->StartBusTimer(StartAt(c.startOffset));
        Advance(0.85);
        EXPECT_NEAR(timer->Value(), c.valueAfterFirstStep, 1e-9);
        Advance(0.3);
        EXPECT_EQ(ended, c.endsAboutOneSecondLater ? 1 : 0);
    }
}

TEST_F(BusTimerTest, StartTimeAheadOfTheDeviceClockKeepsTheBarEmptyUntilThen) {
    Show();
    const std::int64_t t0 = NowMs() + 5000;
    timer->StartBusTimer(std::to_string(t0));
    Advance(0.85);
    // e = -5: target (-4)/20, clamped to empty.
    EXPECT_DOUBLE_EQ(timer->Value(), 0.0);
    Advance(3.0); // e = -2 at this step, still empty
    EXPECT_DOUBLE_EQ(timer->Value(), 0.0);
    Advance(2.0); // e cut toward zero once the clock is within a second of t0: the bar fills
    EXPECT_GT(timer->Value(), 0.0);
    Advance(30);
    ASSERT_EQ(ended, 1);
    // The tolerance is wider here: cutting toward zero makes e = 0 begin almost a second before
    // t0, so the steps can run up to a second early.
    EXPECT_NEAR(double(endedAtMs - t0) / 1000.0, 20.0, 1.1);
}

TEST_F(BusTimerTest, ResetDuringACountdownEmptiesTheBarAtOnceWithoutAnnouncement) {
    Show();
    // e = 16 aims at 17/20 and the next step at 18/20, both past the three-quarter mark where
    // colour and stripes change.
    timer->StartBusTimer(StartAt(-16));
    Advance(1.4);
    ASSERT_GT(timer->Value(), 0.75);
    ASSERT_EQ(FillColor(), design::primary);
    ASSERT_TRUE(Stripes()->ActiveSelf());
    timer->ResetTimer();
    EXPECT_DOUBLE_EQ(timer->Value(), 0.0);
    EXPECT_EQ(FillColor(), design::accent);
    EXPECT_FALSE(Stripes()->ActiveSelf());
    EXPECT_FALSE(timer->IsCounting());
    // Longer than what was left of the countdown, so a step that survived the reset would have
    // announced by now.
    Advance(30);
    EXPECT_EQ(ended, 0);
    EXPECT_DOUBLE_EQ(timer->Value(), 0.0) << "no tween left on the bar";
}

TEST_F(BusTimerTest, HidingEndsTheCountdownSilentlyAndAHiddenTimerNeverStarts) {
    Show();
    // Two seconds before the limit, so the 30 seconds spent hidden would bring the event if the
    // countdown went on.
    timer->StartBusTimer(StartAt(-18));
    Advance(0.3);
    timer->GetElement()->SetActive(false);
    Advance(30);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(timer->IsCounting());

    timer->StartBusTimer(StartAt(-90));
    EXPECT_FALSE(timer->IsCounting());
    Advance(5);
    EXPECT_EQ(ended, 0);
}

TEST_F(BusTimerTest, BringSlidesInFromAboveAndStartsFromTheStoredStartTimeOnlyWhenAsked) {
    startedAt = StartAt(-15);
    timer->BringBusTimer(true);
    EXPECT_TRUE(timer->GetElement()->ActiveSelf());
    EXPECT_DOUBLE_EQ(timer->RectBusTimer()->AnchoredPosition().y, timer->RectBusTimer()->Height());
    Advance(0.5);
    EXPECT_FALSE(timer->IsCounting()) << "counts only once the slide is over";
    Advance(0.3);
    EXPECT_DOUBLE_EQ(timer->RectBusTimer()->AnchoredPosition().y, BusTimer::REST_Y);
    EXPECT_TRUE(timer->IsCounting());
    Advance(0.9);
    // Slide 0.75 s, then e = 15 at the first step.
    EXPECT_NEAR(timer->Value(), 16.0 / 20, 1e-9);

    timer->ResetTimer();
    timer->GetElement()->SetActive(false);
    Advance(0.1);
    // With false the stored start time is left alone. 40 seconds is twice the limit, so a
    // countdown started by mistake would have ended.
    timer->BringBusTimer(false);
    Advance(40);
    EXPECT_DOUBLE_EQ(timer->Value(), 0.0);
    EXPECT_FALSE(timer->IsCounting());
    EXPECT_EQ(ended, 0);
}

TEST_F(BusTimerTest, BadStartTimesCountFromNowAndNoLimitNeverCounts) {
    Show();
    // An empty text, letters, an exponent and a gap between digits are refused, and the countdown
    // then takes the current time as its start. Spaces around a number are accepted, as the check
    // after the loop shows.
    for (const char* bad : {"", "abc", "17e11", "12 34"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(BusTimer::ParseStartedAt(bad).has_value());
        timer->ResetTimer();
        ended = 0;
        const std::int64_t before = NowMs();
        timer->StartBusTimer(bad);
        EXPECT_TRUE(timer->IsCounting());
        Advance(25);
        ASSERT_EQ(ended, 1);
        EXPECT_NEAR(double(endedAtMs - before) / 1000.0, 20.0, 0.5);
    }
    EXPECT_EQ(BusTimer::ParseStartedAt(" 1700000000000 "), 1700000000000LL);

    // A limit of 0 wins over a start long past: no counting, no event and an empty bar.
    timeLimit = 0;
    timer->ResetTimer();
    ended = 0;
    timer->StartBusTimer(StartAt(-90));
    EXPECT_FALSE(timer->IsCounting());
    Advance(5);
    EXPECT_EQ(ended, 0);
    EXPECT_DOUBLE_EQ(timer->Value(), 0.0);
}

// Cutting toward zero differs from rounding down below zero: -999 ms gives 0 and not -1, and -1200
// ms gives -1 and not -2.
TEST_F(BusTimerTest, ElapsedSecondsAreCutTowardZero) {
    struct Case { std::int64_t deltaMs, expected; } cases[] = {
        {0, 0}, {999, 0}, {1000, 1}, {15999, 15}, {-400, 0}, {-999, 0}, {-1000, -1}, {-1200, -1}, {-5000, -5}};
    for (const Case& c : cases)
        EXPECT_EQ(BusTimer::ElapsedWholeSeconds(1'000'000, 1'000'000 + c.deltaMs), c.expected) << c.deltaMs;
}

TEST_F(BusTimerTest, AListenerHearsAnyTimer) {
    BusTimer::Sources sources;
    // The start time is passed in directly below, so this timer gets no stored one. The fixture's
    // own timer is not started here, so the one event counted comes from this second timer.
    sources.timeLimitPerQuestion = [] { return 5; };
    BusTimer* other = BusTimer::Create(screen, QStringLiteral("otherTimer"), sources);
    other->GetElement()->SetActive(true);
    eng->Tick(1.0 / 60);
    other->StartBusTimer(StartAt(-60));
    Advance(1.5);
    EXPECT_EQ(ended, 1);
}

} // namespace
