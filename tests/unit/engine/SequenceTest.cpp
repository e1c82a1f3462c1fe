/*
 * Checks sequences, which place tweens, callbacks and pauses on one timeline and play them in time
 * order. Build makes the shared timeline, whose steps write to a log that is compared with
 * TIMELINE, whether it is played in small frames, in one long one or by completing it early. The
 * other tests build smaller sequences for start values, killed targets, loops and tweens that
 * cannot be added. Linear easing keeps the halfway values easy to work out.
 */
#include "EngineFixture.h"

#include <string>
#include <vector>

using namespace engine;

class SequenceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        box = Box(Root(), "box", {0, 0}, {100, 100});
    }
    std::string At() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "@%.2f", engine->Clock().Time() - t0);
        return buf;
    }
    // The name is copied into a string that both callbacks hold. The linear ease makes progress
    // proportional to time, which the numeric checks count on.
    Tween Logged(Tween t, const char* name) {
        const std::string n = name;
        return t.SetEase(Ease::Linear).OnStart([this, n] { log.push_back(n + " start"); }).OnComplete([this, n] {
            log.push_back(n + " end");
        });
    }
    // The timeline every case below plays:
    //   0.00  A (x 0→100, 1 s) with B joined (y 0→50, 0.5 s); D inserted at 0.25 (turn 90°, 0.5 s)
    //   1.00  callback 1, then an interval of 0.5 s
    //   1.50  C (scale 1→2, 0.5 s); callback 2 inserted at 1.75; callback 3 appended at 2.00
    Sequence Build() {
        Sequence s = Tw().CreateSequence();
        // The order of these calls matters. Append puts a step at the current end, and Join starts
        // one together with the step appended last. Insert takes an absolute time, and here D ends
        // at 0.75, before the current end, so the callback appended last still lands at 2.00.
        s.Append(Logged(Tw().AnchorPosX(box, 100, 1), "A"))
            .Join(Logged(Tw().AnchorPosY(box, 50, 0.5), "B"))
            .AppendCallback([this] {
                log.push_back("cb1");
                xAtCb1 = box->AnchoredPosition().x;
                scaleAtCb1 = box->Scale().x;
            })
            .AppendInterval(0.5)
            .Append(Logged(Tw().Scale(box, 2, 0.5), "C"))
            .Insert(0.25, Logged(Tw().Rotate(box, 90, 0.5), "D"))
            .InsertCallback(1.75, [this] { log.push_back("cb2"); })
            .AppendCallback([this] { log.push_back("cb3"); });
        s.OnComplete([this] { log.push_back("done"); });
        return s;
    }
    Element* box = nullptr;
    std::vector<std::string> log;
    double t0 = 0;
    // Taken inside callback 1, to show what had already been applied at that moment even when the
    // whole timeline plays in one frame.
    double xAtCb1 = -1, scaleAtCb1 = -1;
};

// Ties are part of what is checked: A ends before callback 1 at 1.00, C ends before callback 3 at
// 2.00, and A starts before B at 0.00.
const std::vector<std::string> TIMELINE = {"A start", "B start", "D start", "B end", "D end", "A end",
                                           "cb1",     "C start", "cb2",     "C end", "cb3",   "done"};

TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksHappenInTimeOrder) {
    Sequence s = Build();
    EXPECT_DOUBLE_EQ(s.Duration(), 2.0);
    // At 0.5 s A is halfway, B has just ended, and D has run 0.25 of its 0.5 s, which gives 45 of
    // 90 degrees.
    engine->Advance(0.5, 0.05);
    EXPECT_NEAR(box->AnchoredPosition().x, 50, 1e-6);
    EXPECT_NEAR(box->AnchoredPosition().y, 50, 1e-6);
    EXPECT_NEAR(box->RotationZ(), 45, 1e-6);
    engine->Advance(0.75, 0.05); // 1.25: in the interval
    EXPECT_NEAR(box->Scale().x, 1, 1e-9);
    // This brings the total to 2.25 s, past the end at 2.00, so the sequence has completed and its
    // handle is no longer active.
    engine->Advance(1.0, 0.05);
    EXPECT_EQ(log, TIMELINE);
    EXPECT_NEAR(box->Scale().x, 2, 1e-9);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, OneLongFrameStillPlaysEverythingInOrder) {
    Build();
    // The frame jumps past the whole 2 s. The steps must still be played one after another, each
    // callback seeing the finished values of those before it.
    engine->Tick(5.0);
    EXPECT_EQ(log, TIMELINE);
    EXPECT_DOUBLE_EQ(xAtCb1, 100) << "A had ended when callback 1 ran";
    EXPECT_DOUBLE_EQ(scaleAtCb1, 1) << "C had not begun";
    EXPECT_NEAR(box->RotationZ(), 90, 1e-9);
}

TEST_F(SequenceTest, AStepAfterACallbackReadsTheValueTheCallbackSet) {
    Sequence s = Tw().CreateSequence();
    s.AppendCallback([this] { box->SetAnchoredPositionX(500); })
        .Append(Tw().AnchorPosX(box, 600, 1).SetEase(Ease::Linear));
    // The tween reads its start value when its step begins, not when it is built. Halfway from 500
    // to 600 is 550; a start read while building, at 0, would give 300.
    engine->Advance(0.5, 0.25);
    EXPECT_NEAR(box->AnchoredPosition().x, 550, 1e-9);
}

TEST_F(SequenceTest, KillingATargetStopsOnlyItsStepsInsideTheSequence) {
    Element* other = Box(Root(), "other", {0, 0}, {10, 10});
    Sequence s = Tw().CreateSequence();
    bool done = false;
    s.Append(Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear))
        .Join(Tw().AnchorPosX(other, 100, 1).SetEase(Ease::Linear))
        .OnComplete([&] { done = true; });
    engine->Advance(0.5, 0.25);
    // One tween is counted, the step on box. The sequence plays on without it: box stays at 50,
    // the joined step reaches 100, and completion is still reported.
    EXPECT_EQ(Tw().Kill(box), 1);
    engine->Advance(0.75, 0.25);
    EXPECT_NEAR(box->AnchoredPosition().x, 50, 1e-9);
    EXPECT_NEAR(other->AnchoredPosition().x, 100, 1e-9);
    EXPECT_TRUE(done);
}

TEST_F(SequenceTest, RestartLoopsRewindAndReplayTheirCallbacks) {
    int calls = 0;
    Sequence s = Tw().CreateSequence();
    s.Append(Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .Append(Tw().AnchorPosY(box, 100, 1).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Restart);
    // One loop lasts 2 s, so x is 25 again. The callback at 1 s has run once: rewinding does not
    // call it, and the second loop has not reached it yet.
    engine->Advance(2.25, 0.05); // 0.25 into the second loop
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(box->AnchoredPosition().x, 25, 1e-6);
    EXPECT_NEAR(box->AnchoredPosition().y, 0, 1e-6) << "the later step is rewound too";
    engine->Advance(2, 0.05);
    EXPECT_EQ(calls, 2);
    EXPECT_VEC_NEAR(box->AnchoredPosition(), 100, 100, 1e-9);
}

TEST_F(SequenceTest, AYoyoSequencePlaysBackwards) {
    Sequence s = Tw().CreateSequence();
    s.Append(Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear))
        .Append(Tw().AnchorPosY(box, 100, 1).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    // The second loop runs the timeline in reverse, so 2.5 s shows the state at 1.5 s: x at 100
    // and y at 50. Likewise 3.5 s shows the state at 0.5 s, and the end is back at the start.
    engine->Advance(2.5, 0.05); // half a second back into the second step
    EXPECT_NEAR(box->AnchoredPosition().x, 100, 1e-6);
    EXPECT_NEAR(box->AnchoredPosition().y, 50, 1e-6);
    engine->Advance(1, 0.05);
    EXPECT_NEAR(box->AnchoredPosition().x, 50, 1e-6);
    EXPECT_NEAR(box->AnchoredPosition().y, 0, 1e-6);
    engine->Advance(1, 0.05);
    EXPECT_VEC_NEAR(box->AnchoredPosition(), 0, 0, 1e-9);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, CompletingASequenceRunsItsRemainingStepsToTheEnd) {
    Sequence s = Build();
    engine->Advance(0.6, 0.05);
    // At 0.6 s B has ended while A and D are under way. Killing with true plays the rest of the
    // timeline, callbacks and completion included, so the log matches a normal run.
    s.Kill(true);
    EXPECT_EQ(log, TIMELINE);
    EXPECT_VEC_NEAR(box->AnchoredPosition(), 100, 50, 1e-9);
    EXPECT_NEAR(box->Scale().x, 2, 1e-9);
}

TEST_F(SequenceTest, ATweenAlreadyPlayingCannotJoinASequence) {
    Tween playing = Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear);
    engine->Tick(0.1);
    Sequence s = Tw().CreateSequence();
    s.Append(playing);
    // The sequence has refused the tween, so its length stays 0. The tween keeps its own time: 0.1
    // s and then 0.5 s bring it to 60.
    EXPECT_DOUBLE_EQ(s.Duration(), 0);
    engine->Advance(0.5, 0.1);
    EXPECT_NEAR(box->AnchoredPosition().x, 60, 1e-6) << "it plays on by itself";
}
