/*
 * Steps an engine by hand and checks on which frame each kind of coroutine wait goes on. Host
 * supplies the routines and keeps the evidence, either as the frame and time of a resumption or as
 * lines in a log that the test owns. A test starts a routine on a Host, moves the clock with Tick
 * (one frame) or Advance (a span cut into frames), and compares what was recorded. StartRoutine
 * runs a routine up to its first real wait before it returns, so some results are there with no
 * frame played.
 */
#include "EngineFixture.h"

#include "engine/components/Image.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Waits.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

class Host : public Behaviour {
public:
    // Borrowed from the test, which must keep it alive while frames run. Update and LateUpdate
    // accept null, but Child and Parent write to it unchecked, so set it before starting either.
    std::vector<std::string>* log = nullptr;
    // Zero means "has not gone on yet": frames count from 1, so no resumption in these tests can
    // leave a zero here.
    std::uint64_t resumedFrame = 0;
    double resumedTime = -1;

    // Both branches meet at the same two assignments, so the fields show the frame on which the
    // chosen wait let go. Until then they keep their initial values.
    Routine WaitSeconds(double s, bool realtime) {
        if (realtime) co_await WaitForSecondsRealtime(s);
        else co_await WaitForSeconds(s);
        resumedFrame = GetEngine()->Clock().FrameCount();
        resumedTime = GetEngine()->Clock().Time();
    }
    Routine Child(double s) {
        log->push_back("child start");
        co_await WaitForSeconds(s);
        // The frame number goes into the text, so that a comparison of the log checks the timing
        // as well as the order.
        log->push_back("child end @" + std::to_string(GetEngine()->Clock().FrameCount()));
    }
    Routine Parent() {
        log->push_back("parent start");
        // The child starts within this call, so its first line follows the parent's directly. The
        // parent goes on only once the child has run off its end.
        co_await Child(0.05);
        log->push_back("parent after child @" + std::to_string(GetEngine()->Clock().FrameCount()));
    }

protected:
    void Update() override {
        if (log) log->push_back("update");
    }
    void LateUpdate() override {
        if (log) log->push_back("late");
    }
};

} // namespace

TEST_F(EngineTest, AWaitOfNSecondsEndsOnTheFirstFrameAtWhichNSecondsHavePassed) {
    struct Case {
        double dt, seconds;
        std::uint64_t frame;
    };
    const Case cases[] = {
        {1.0 / 60, 1.5, 90}, // 90 steps of 1/60 sum to a hair under 1.5: still frame 90
        {0.3, 1.0, 4},       // 0.9 is short, 1.2 is the first frame past
        {0.25, 1.0, 4},      // exactly on a frame
        {0.1, 0.7, 7},
        {1.0 / 30, 0.0, 1},  // a zero wait still yields one frame
    };
    for (const auto& c : cases) {
        // The frame count starts over too, which is what lets c.frame be compared with FrameCount
        // directly.
        SetUp(); // a fresh engine and clock per case
        SCOPED_TRACE(::testing::Message() << "dt " << c.dt << " wait " << c.seconds);
        auto* host = Root()->AddChild("host")->AddComponent<Host>();
        host->StartRoutine(host->WaitSeconds(c.seconds, false));
        // Every frame before the expected one is checked, so a wait that ends early fails as
        // surely as one that ends late. With steps of 0.3 and a wait of 1.0, frames 1 to 3 must
        // leave the zero and frame 4 must write 4.
        for (std::uint64_t f = 1; f < c.frame; ++f) {
            engine->Tick(c.dt);
            ASSERT_EQ(host->resumedFrame, 0u) << "ended early, at frame " << f;
        }
        engine->Tick(c.dt);
        EXPECT_EQ(host->resumedFrame, c.frame);
    }
}

// At half speed each 0.25 s frame adds only 0.125 s to game time. The realtime wait of 1 s ends on
// frame 4, while the game wait needs 8 frames to gather its second.
TEST_F(EngineTest, SlowMotionStretchesGameWaitsButNotRealtimeOnes) {
    engine->Clock().SetTimeScale(0.5);
    auto* game = Root()->AddChild("game")->AddComponent<Host>();
    auto* real = Root()->AddChild("real")->AddComponent<Host>();
    game->StartRoutine(game->WaitSeconds(1.0, false));
    real->StartRoutine(real->WaitSeconds(1.0, true));
    engine->Advance(1.0, 0.25);
    EXPECT_EQ(real->resumedFrame, 4u);
    EXPECT_EQ(game->resumedFrame, 0u);
    engine->Advance(1.0, 0.25);
    EXPECT_EQ(game->resumedFrame, 8u);
    // Clock().Time() is the scaled time: it reads 1.0 here although the frames add up to 2 s.
    EXPECT_NEAR(game->resumedTime, 1.0, 1e-9);
}

TEST_F(EngineTest, AFrameRunsUpdateRoutinesTweensLateUpdateEndOfFrameThenRender) {
    std::vector<std::string> log;
    auto* host = Root()->AddChild("host")->AddComponent<Host>();
    // The log is still unset during this frame, so nothing of it gets into the list compared
    // below.
    engine->Tick(0.016); // past the first Start
    host->log = &log;
    // Started outside a frame, the loop stops at NextFrame at once. The single frame below then
    // takes it through "routine" and "end of frame" and into the second lap's NextFrame, so each
    // line appears once.
    auto loop = [](std::vector<std::string>* log) -> Routine {
        for (int i = 0; i < 2; ++i) {
            co_await NextFrame();
            log->push_back("routine");
            co_await EndOfFrame();
            log->push_back("end of frame");
        }
    };
    host->StartRoutine(loop(&log));
    // The tween moves something drawn, so the frame has something to paint.
    Element* box = Box(Root(), "box", {0, 0}, {100, 100});
    box->AddComponent<Image>();
    // Ten seconds keep the tween far from its end, so the one frame calls the setter while it is
    // still running.
    Tw().To(nullptr, [] { return 0.0; }, [&, box](double v) {
        log.push_back("tween");
        box->SetAnchoredPositionX(v * 100);
    }, 1.0, 10.0);
    engine->SetRenderRequest([&] { log.push_back("render"); });
    engine->Tick(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "routine", "tween", "late", "end of frame", "render"}));
}

TEST_F(EngineTest, WaitUntilGoesOnAtOnceWhenTrueElseOnTheFirstFrameItHolds) {
    bool flag = true;
    int stage = 0;
    auto r = [](bool* flag, int* stage) -> Routine {
        // The condition holds the pointer, not a copy of the value, so it sees the test set the
        // flag later.
        co_await WaitUntil([flag] { return *flag; });
        *stage = 1;
        *flag = false;
        co_await WaitUntil([flag] { return *flag; });
        *stage = 2;
    };
    auto* host = Root()->AddChild("host")->AddComponent<Host>();
    host->StartRoutine(r(&flag, &stage));
    // No frame has run yet: a condition that already holds does not suspend the routine, so the
    // code after it ran inside StartRoutine.
    EXPECT_EQ(stage, 1);
    engine->Advance(0.5);
    EXPECT_EQ(stage, 1);
    flag = true;
    engine->Tick(0.016);
    EXPECT_EQ(stage, 2);
}

TEST_F(EngineTest, AParentAwaitingAChildRoutineGoesOnInTheFrameTheChildEnds) {
    std::vector<std::string> log;
    auto* host = Root()->AddChild("host")->AddComponent<Host>();
    host->log = &log;
    host->StartRoutine(host->Parent());
    // Five frames of 0.02 s, enough for the 0.05 s wait and for a late parent to show up with a
    // higher frame number.
    engine->Advance(0.1, 0.02);
    std::vector<std::string> lines;
    // The host's per-frame lines go to the same log. They are left out so that only the routines'
    // own lines are compared.
    for (auto& l : log)
        if (l != "update" && l != "late") lines.push_back(l);
    // The child's 0.05 s end on frame 3 (0.06 s); the parent goes on in that same frame.
    EXPECT_EQ(lines, (std::vector<std::string>{"parent start", "child start", "child end @3", "parent after child @3"}));
}

TEST_F(EngineTest, ARoutineAwaitingATweenGoesOnAfterItCompletesOrIsKilled) {
    Element* box = Box(Root(), "box", {0, 0}, {10, 10});
    auto* host = Root()->AddChild("host")->AddComponent<Host>();
    int stage = 0;
    Tween slide = Tw().AnchorPosX(box, 100, 0.5);
    // Filled in by the routine after its first wait. The test needs it to end a tween that would
    // never end by itself.
    Tween endless;
    // The lambda captures nothing and takes pointers instead. It is a temporary that is gone after
    // this statement, and captures would go with it, while parameters are kept in the coroutine's
    // own frame. The variables pointed to must outlive the routine.
    host->StartRoutine([](Tween* slide, Tween* endless, Element* box, Tweens* tw, int* stage) -> Routine {
        co_await *slide;
        *stage = 1;
        *endless = tw->AnchorPosY(box, 100, 1).SetLoops(-1);
        co_await *endless;
        *stage = 2;
    }(&slide, &endless, box, &Tw(), &stage));
    engine->Advance(0.45);
    EXPECT_EQ(stage, 0);
    engine->Advance(0.1);
    EXPECT_EQ(stage, 1);
    EXPECT_NEAR(box->AnchoredPosition().x, 100, 1e-9);
    // Endless loops never complete, so three loop lengths leave the routine waiting.
    engine->Advance(3);
    EXPECT_EQ(stage, 1);
    // A kill without completion also ends the wait, and the routine has gone on by the next frame.
    endless.Kill();
    engine->Tick(0.016);
    EXPECT_EQ(stage, 2);
}

TEST_F(EngineTest, StoppingByHandleAndFromInsideTheRoutineItself) {
    auto* host = Root()->AddChild("host")->AddComponent<Host>();
    int laps = 0;
    RoutineHandle self;
    // The first lap runs inside StartRoutine, before its result is assigned to self. The handle is
    // therefore passed by address and read only on lap 3, two frames later, when it is valid.
    auto loop = [](int* laps, Host* host, RoutineHandle* self) -> Routine {
        while (true) {
            ++*laps;
            if (*laps == 3) host->StopRoutine(*self); // stops at its next wait
            co_await NextFrame();
        }
    };
    self = host->StartRoutine(loop(&laps, host, &self));
    // Handles share the routine's state: the copy reports the stop although it was made through
    // self.
    RoutineHandle copy = self;
    engine->Advance(0.2);
    EXPECT_EQ(laps, 3);
    EXPECT_FALSE(copy.IsRunning());

    auto* other = Root()->AddChild("other")->AddComponent<Host>();
    RoutineHandle h = other->StartRoutine(other->WaitSeconds(1, false));
    // Stopped before its first frame. The 2 s that follow would have been enough for the 1 s wait,
    // so a zero in resumedFrame means the rest never ran.
    other->StopRoutine(h);
    engine->Advance(2);
    EXPECT_EQ(other->resumedFrame, 0u);
    // The count covers both hosts, so the routine that stopped itself is gone as well.
    EXPECT_EQ(engine->Routines().RunningCount(), 0u);
}

// The comparison is exact to the millisecond: five frames of 0.5 s move NowUtc by 2500 ms, however
// long they take to compute.
TEST_F(EngineTest, TheWallClockMovesWithTheFrameClockInTests) {
    const QDateTime start = engine->NowUtc();
    engine->Advance(2.5, 0.5);
    EXPECT_EQ(start.msecsTo(engine->NowUtc()), 2500);
}
