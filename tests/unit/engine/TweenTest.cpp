/*
 * Checks single tweens from start to end: when the start value is read, how delays, loops,
 * rotation modes and time scale shape the course, and what completing, killing or destroying the
 * target does. The fixture supplies one box, and tests start tweens on it through Tw(), step the
 * engine and read the property back. Most use linear easing and frame lengths that add up evenly,
 * so the expected values can be worked out by hand. Shakes and paths are sampled frame by frame
 * instead.
 */
#include "EngineFixture.h"

#include "engine/components/CanvasGroup.h"
#include "engine/components/Image.h"
#include "engine/components/Slider.h"

#include <vector>

using namespace engine;

class TweenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        box = Box(Root(), "box", {0, 0}, {100, 100});
    }
    double X() const { return box->AnchoredPosition().x; }
    Element* box = nullptr;
};

TEST_F(TweenTest, TheStartValueIsReadWhenTheDelayEndsAndFromOverridesItAtOnce) {
    Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear).SetDelay(0.5);
    engine->Advance(0.25, 0.25);
    box->SetAnchoredPositionX(50); // moved by someone else before the tween starts
    // With 0.5 s of delay used up, the tween is halfway from 50 to 100, so 75. A start value read
    // at creation would give 50.
    engine->Advance(0.75, 0.25);   // 0.5 s into the tween
    EXPECT_NEAR(X(), 75, 1e-9);

    Element* other = Box(Root(), "other", {0, 0}, {10, 10});
    Tw().AnchorPosY(other, 537, 0.5).From(-2000.0).SetEase(Ease::Linear).SetDelay(1);
    EXPECT_DOUBLE_EQ(other->AnchoredPosition().y, -2000) << "From puts the target there at once";
    // 0.25 s of the 0.5 s are done after the 1 s delay, so half of the 2537 units from -2000 to
    // 537.
    engine->Advance(1.25, 0.25);
    EXPECT_NEAR(other->AnchoredPosition().y, -2000 + 2537 * 0.5, 1e-9);
}

TEST_F(TweenTest, CompletionLandsExactlyOnTheEndAndCallsBackOnce) {
    int completes = 0;
    // OutElastic swings around its end value, so the zero tolerance below holds only if completion
    // sets the end value itself.
    Tween t = Tw().AnchorPos(box, {300, -40}, 0.35).SetEase(Ease::OutElastic).OnComplete([&] { ++completes; });
    engine->Advance(0.3);
    EXPECT_TRUE(t.IsActive());
    engine->Advance(0.1);
    EXPECT_EQ(completes, 1);
    EXPECT_VEC_NEAR(box->AnchoredPosition(), 300, -40, 0);
    EXPECT_FALSE(t.IsActive());
    engine->Advance(1);
    EXPECT_EQ(completes, 1);
    // Setting options through a handle whose tween has finished must neither start it again nor
    // attach a callback that runs later.
    t.SetDelay(5).OnComplete([&] { ++completes; }); // a finished tween's handle is inert
    engine->Advance(6);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    struct Sample {
        double at, x;
    };
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<Sample> samples;
        double end;
        // One step is counted for each loop played, the last one included.
        int steps;
    };
    // Restart begins each loop at 0. Yoyo runs every second loop backwards, so 1.25 s gives 75,
    // and an even number of loops ends at home. Incremental starts each loop where the one before
    // ended, so 1.5 s gives 150 and three loops end at 300.
    const Case cases[] = {
        {"restart", 3, LoopType::Restart, {{0.5, 50}, {1.5, 50}, {2.25, 25}}, 100, 3},
        {"yoyo twice returns home", 2, LoopType::Yoyo, {{0.5, 50}, {1.25, 75}, {1.75, 25}}, 0, 2},
        {"yoyo three times ends away", 3, LoopType::Yoyo, {{1.25, 75}, {2.25, 25}}, 100, 3},
        {"incremental", 3, LoopType::Incremental, {{0.5, 50}, {1.5, 150}, {2.25, 225}}, 300, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tween of the case before left the box at its own end value, and this one takes its
        // start from where the box stands.
        box->SetAnchoredPositionX(0);
        int steps = 0;
        bool done = false;
        Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] { done = true; });
        double now = 0;
        for (const auto& s : c.samples) {
            // Sample times count from the start of the tween, so only the difference to the
            // previous sample is played.
            engine->Advance(s.at - now, 0.05);
            now = s.at;
            EXPECT_NEAR(X(), s.x, 1e-6) << "at " << s.at;
        }
        // Each loop lasts 1 s. The extra 0.1 s makes sure the last one is over despite rounding in
        // the summed steps.
        engine->Advance(c.loops + 0.1 - now, 0.05);
        EXPECT_TRUE(done);
        EXPECT_EQ(steps, c.steps);
        EXPECT_NEAR(X(), c.end, 1e-9);
    }
}

TEST_F(TweenTest, RotationModesDecideTheWayRound) {
    struct Case {
        double start, to;
        RotateMode mode;
        double end, mid;
    };
    // Fast turns by the shorter way and drops full circles: 350 to 10 is 20 degrees forward and
    // ends at 370, not 10, and 0 to 1440 is no turn at all. FastBeyond360 takes the target
    // literally. Relative adds it to the start: 30 - 360 = -330.
    const Case cases[] = {
        {0, 1440, RotateMode::Fast, 0, 0},            // the loader that does not turn
        {0, 1440, RotateMode::FastBeyond360, 1440, 720},
        {350, 10, RotateMode::Fast, 370, 360},        // across 0, the short way
        {10, 350, RotateMode::Fast, -10, 0},
        {90, 0, RotateMode::Fast, 0, 45},
        {30, -360, RotateMode::Relative, -330, -150}, // a full turn from where it stands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " -> " << c.to << " mode " << int(c.mode));
        box->SetRotationZ(c.start);
        Tw().Rotate(box, c.to, 1, c.mode).SetEase(Ease::Linear);
        engine->Advance(0.5, 0.25);
        EXPECT_NEAR(box->RotationZ(), c.mid, 1e-9);
        engine->Advance(0.5, 0.25);
        EXPECT_NEAR(box->RotationZ(), c.end, 1e-9);
    }
}

TEST_F(TweenTest, KillByTargetStopsWhereItStandsOrCompletesAndLeavesOthersAlone) {
    Element* other = Box(Root(), "other", {0, 0}, {10, 10});
    int completes = 0, kills = 0;
    Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Tw().Scale(box, 2, 1).SetEase(Ease::Linear);
    Tw().AnchorPosX(other, 100, 1).SetEase(Ease::Linear);
    engine->Advance(0.5, 0.25);
    // The count is of tweens on this target, here the move and the scale. Only the move has an
    // OnKill, hence one kill, and without completion both values stay halfway.
    EXPECT_EQ(Tw().Kill(box), 2);
    EXPECT_NEAR(X(), 50, 1e-9);
    EXPECT_NEAR(box->Scale().x, 1.5, 1e-9);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(Tw().IsTweening(box));
    EXPECT_TRUE(Tw().IsTweening(other));

    Tw().AnchorPosY(box, -300, 1).OnComplete([&] { ++completes; });
    engine->Advance(0.25, 0.25);
    // With true the tween jumps to its end value and runs OnComplete before it goes.
    EXPECT_EQ(Tw().Kill(box, true), 1);
    EXPECT_DOUBLE_EQ(box->AnchoredPosition().y, -300);
    EXPECT_EQ(completes, 1);
    // The other element's tween has run through both kills and now passes its 1 s.
    engine->Advance(0.5, 0.25);
    EXPECT_NEAR(other->AnchoredPosition().x, 100, 1e-9);
}

TEST_F(TweenTest, DestroyingATweenedElementEndsItsTweensQuietly) {
    auto* img = box->AddComponent<Image>();
    bool completed = false;
    Tween move = Tw().AnchorPosX(box, 100, 1).OnComplete([&] { completed = true; });
    Tween fade = Tw().Fade(img, 0, 1).OnComplete([&] { completed = true; });
    Sequence seq = Tw().CreateSequence();
    // The callback would be due at 0.5 s, after the box is destroyed at 0.3 s. The sequence must
    // end with its target and not play on to it.
    seq.Append(Tw().Scale(box, 3, 0.5)).AppendCallback([&] { completed = true; });
    engine->Advance(0.3);
    box->Destroy();
    engine->Advance(1);
    EXPECT_FALSE(completed) << "no completion, and no sequence callback, for a target that is gone";
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Tw().ActiveCount(), 0);
}

TEST_F(TweenTest, TweensMayKillAndCreateTweensFromTheirCallbacks) {
    Element* a = Box(Root(), "a", {0, 0}, {10, 10});
    Element* b = Box(Root(), "b", {0, 0}, {10, 10});
    Tween tb = Tw().AnchorPosX(b, 100, 1);
    bool cDone = false;
    // Ends at about 0.2 s. Its callback removes one tween and adds another while the manager is in
    // the middle of its update. The new one also takes 0.2 s, so it is done before 0.5 s.
    Tw().AnchorPosX(a, 100, 0.2).OnComplete([&] {
        Tw().Kill(b);
        Tw().AnchorPosY(a, 50, 0.2).OnComplete([&] { cDone = true; });
    });
    // Passes 0.5 about 1.6 s in, after 0.6 s of delay and half of its 2 s. Left alone it would run
    // until 2.6 s, so the zero count at 2.5 s shows that KillAll also ended the tween that called
    // it.
    Tw().To(nullptr, [] { return 0.0; }, [&](double v) {
        if (v > 0.5) Tw().KillAll(); // from inside an update, everything at once
    }, 1.0, 2.0).SetEase(Ease::Linear).SetDelay(0.6);
    engine->Advance(0.5);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_TRUE(cDone);
    engine->Advance(2);
    EXPECT_EQ(Tw().ActiveCount(), 0);
}

TEST_F(TweenTest, InstantModeJumpsToEndStatesAndHoldsEndlessOnesAtOneLoop) {
    // From here on a tween takes its end value on the next frame, whatever its delay and duration.
    Tw().SetInstant(true);
    bool done = false;
    Tw().AnchorPosX(box, 250, 3).SetDelay(2).OnComplete([&] { done = true; });
    Element* wheel = Box(Root(), "wheel", {0, 0}, {10, 10});
    // An endless tween has no last state, so it goes to the end of one loop, -360, and stays
    // there. It remains active and still has to be killed.
    Tween spin = Tw().Rotate(wheel, -360, 1.5, RotateMode::Relative).SetEase(Ease::Linear).SetLoops(-1);
    engine->Tick(0.016);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(X(), 250);
    EXPECT_NEAR(wheel->RotationZ(), -360, 1e-9);
    engine->Advance(1);
    EXPECT_NEAR(wheel->RotationZ(), -360, 1e-9);
    EXPECT_TRUE(spin.IsActive());
    spin.Kill();
    EXPECT_FALSE(spin.IsActive());
}

TEST_F(TweenTest, SlowMotionScalesTweensUnlessTheyIgnoreTimeScale) {
    Element* other = Box(Root(), "other", {0, 0}, {10, 10});
    engine->Clock().SetTimeScale(0.5);
    Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear);
    Tw().AnchorPosX(other, 100, 1).SetEase(Ease::Linear).SetIgnoreTimeScale();
    // The box has seen 0.25 s of scaled time and the other element the full 0.5 s.
    engine->Advance(0.5, 0.25);
    EXPECT_NEAR(X(), 25, 1e-9);
    EXPECT_NEAR(other->AnchoredPosition().x, 50, 1e-9);
}

// An inactive element's tweens go on, so it is in its final place when shown again.
TEST_F(TweenTest, HidingAnElementDoesNotStopItsTweens) {
    Tw().AnchorPosX(box, 100, 1).SetEase(Ease::Linear);
    box->SetActive(false);
    engine->Advance(1.1);
    EXPECT_DOUBLE_EQ(X(), 100);
}

TEST_F(TweenTest, ASeededShakeRepeatsExactlyAndEndsWhereItStarted) {
    // Position and random seed are both reset, so two runs with one seed start from the same state
    // and must give the same path.
    auto run = [&](quint32 seed) {
        box->SetAnchoredPosition({10, 1044});
        Tw().SeedRandom(seed);
        Tw().ShakeAnchorPos(box, 0.35, 100, 10, 90, false, true);
        std::vector<Vector2> path;
        // 25 frames are about 0.417 s, longer than the 0.35 s shake, so the last sample is taken
        // after it has ended.
        for (int i = 0; i < 25; ++i) {
            engine->Tick(1.0 / 60);
            path.push_back(box->AnchoredPosition());
        }
        return path;
    };
    const auto first = run(42);
    const auto again = run(42);
    const auto other = run(7);
    // Checked first and fatally, as the loop below indexes both paths.
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], again[i]) << "frame " << i;
    EXPECT_NE(first, other);
    EXPECT_VEC_NEAR(first.back(), 10, 1044, 1e-9);
    double furthest = 0;
    for (const auto& p : first) furthest = std::max(furthest, Vector2::Distance(p, {10, 1044}));
    // The shake must be clearly visible, yet never leave the circle of its strength, 100.
    EXPECT_GT(furthest, 30);
    EXPECT_LE(furthest, 100 + 1e-9);
}

TEST_F(TweenTest, SnappingShakesStayOnWholeUnits) {
    box->SetAnchoredPosition({0, 0});
    Tw().SeedRandom(3);
    Tw().ShakeAnchorPos(box, 0.5, 40, 10, 90, true, false);
    // 20 frames are a third of a second, so every sample falls within the 0.5 s shake, not after
    // it.
    for (int i = 0; i < 20; ++i) {
        engine->Tick(1.0 / 60);
        EXPECT_DOUBLE_EQ(box->AnchoredPosition().x, std::round(box->AnchoredPosition().x));
        EXPECT_DOUBLE_EQ(box->AnchoredPosition().y, std::round(box->AnchoredPosition().y));
    }
}

TEST_F(TweenTest, APathRunsThroughItsPointsInWorldSpaceAtEvenSpeed) {
    Element* parent = Box(Root(), "parent", {200, 100}, {400, 400});
    // With the parent moved and scaled, world and local coordinates differ. A path applied as
    // local positions would miss the end point.
    parent->SetScale(2);
    Element* voter = Box(parent, "voter", {0, 0}, {50, 50});
    const Vector2 start = voter->Position();
    const Vector2 end{-300, 600};
    // The middle point may lie left of the straight line's centre but never right of the start.
    // From a start at (200, 100) it is min(200, 50) = 50 across and 350 up.
    const Vector2 mid{std::min(start.x, (end.x + start.x) / 2 + 100), (end.y + start.y) / 2};
    Tw().Path(voter, {start, mid, end}, 1.5, 10).SetEase(Ease::Linear);
    double closestToMid = 1e9;
    Vector2 last = start;
    double longestStep = 0, shortestStep = 1e9;
    // 90 frames of 1/60 s are the path's whole 1.5 s.
    for (int i = 0; i < 90; ++i) {
        engine->Tick(1.0 / 60);
        const Vector2 p = voter->Position();
        closestToMid = std::min(closestToMid, Vector2::Distance(p, mid));
        const double step = Vector2::Distance(p, last);
        longestStep = std::max(longestStep, step);
        shortestStep = std::min(shortestStep, step);
        last = p;
    }
    EXPECT_VEC_NEAR(voter->Position(), end.x, end.y, 1e-6);
    // Frames rarely fall exactly on the middle point, so the nearest sample only has to come
    // within 10 units.
    EXPECT_LT(closestToMid, 10);
    EXPECT_LT(longestStep / shortestStep, 1.3) << "constant speed along the curve";
}

TEST_F(TweenTest, ComponentPropertiesTween) {
    auto* img = box->AddComponent<Image>();
    img->SetColor(QColor(0, 0, 0, 255));
    auto* group = box->AddComponent<CanvasGroup>();
    Element* bar = Box(Root(), "bar", {0, 0}, {600, 40});
    auto* slider = bar->AddComponent<Slider>();
    slider->SetRange(0, 1);
    slider->SetValue(0.3);
    Tw().Color(img, QColor(255, 0, 100, 255), 1).SetEase(Ease::Linear);
    Tw().Fade(group, 0, 1).SetEase(Ease::Linear);
    // The tween heads from 0.3 to 5, so halfway it asks for 2.65 and the slider holds at its
    // maximum of 1.
    Tw().Value(slider, 5, 1).SetEase(Ease::Linear); // beyond the maximum: clamped
    engine->Advance(0.5, 0.25);
    EXPECT_NEAR(img->Color().redF(), 0.5, 0.01);
    EXPECT_NEAR(img->Color().blueF(), 50.0 / 255, 0.01);
    EXPECT_NEAR(group->Alpha(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(slider->Value(), 1);
    engine->Advance(0.5, 0.25);
    EXPECT_EQ(img->Color(), QColor(255, 0, 100, 255));
    EXPECT_DOUBLE_EQ(group->Alpha(), 0);
}

TEST_F(TweenTest, ATweenMadeInAFramesUpdateStartsCountingFromThatFrame) {
    // Creates the tween from within a frame, ahead of that frame's tween step. Clearing go first
    // makes it happen once only.
    struct Starter : Behaviour {
        Element* target = nullptr;
        bool go = false;
        void Update() override {
            if (!go) return;
            go = false;
            GetEngine()->TweenManager().AnchorPosX(target, 100, 1).SetEase(Ease::Linear);
        }
    };
    auto* s = Root()->AddChild("s")->AddComponent<Starter>();
    s->target = box;
    // A frame with go still false, so that the component has been started before the one that
    // counts.
    engine->Tick(0.25);
    s->go = true;
    engine->Tick(0.25); // made in this frame's Update: 0 s into it
    EXPECT_DOUBLE_EQ(X(), 0);
    engine->Tick(0.25);
    // Only the second frame counts: 0.25 s give 25. Had the creating frame counted as well, this
    // would be 50.
    EXPECT_NEAR(X(), 25, 1e-9);
}
