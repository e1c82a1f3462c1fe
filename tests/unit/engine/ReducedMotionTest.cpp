#include "EngineFixture.h"

#include "engine/components/Image.h"
#include "engine/components/Slider.h"
#include "engine/components/Trail.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Waits.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

class Host : public Behaviour {};

// One routine with every kind of step a screen uses: a slide it waits for, a delayed call, a
// logic wait, a fade, and a shake.
struct Choreography {
    std::vector<std::string> log;
    std::vector<double> times; // frame-clock time of each log line

    void Note(Engine& e, const std::string& what) {
        log.push_back(what);
        times.push_back(e.Clock().Time());
    }

    Routine Play(Engine& e, Element* box, Image* image) {
        Tweens& tw = e.TweenManager();
        Note(e, "begin");
        co_await tw.AnchorPosX(box, 500, 0.75).SetEase(Ease::OutElastic);
        Note(e, "slid");
        tw.DelayedCall(0.5, [this, &e] { Note(e, "delayed"); });
        co_await WaitForSeconds(3.0);
        Note(e, "waited");
        co_await tw.Fade(image, 0.25, 0.2);
        Note(e, "faded");
        co_await tw.ShakeAnchorPos(box, 0.6, 80);
        Note(e, "shook");
        co_await tw.Scale(box, 1.5, 0.35).SetDelay(0.1).SetEase(Ease::OutBack);
        Note(e, "popped");
    }
};

} // namespace

class ReducedMotionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        box = Box(Root(), "box", {0, 0}, {100, 100});
        image = box->AddComponent<Image>();
        host = box->AddComponent<Host>();
    }
    Element* box = nullptr;
    Image* image = nullptr;
    Host* host = nullptr;
};

TEST_F(ReducedMotionTest, ARoutineReachesTheSameEndInTheSameOrderAndKeepsItsLogicWaits) {
    struct Run {
        std::vector<std::string> log;
        std::vector<double> times;
        Vector2 position, scale;
        double alpha;
    };
    auto play = [this](bool reduced) {
        Tw().SetReducedMotion(reduced);
        box->SetAnchoredPosition({0, 0});
        box->SetScale({1, 1});
        image->SetAlpha(1);
        const double t0 = engine->Clock().Time();
        Choreography c;
        host->StartRoutine(c.Play(*engine, box, image));
        engine->Advance(8);
        Run run{c.log, {}, box->AnchoredPosition(), box->Scale(), image->Alpha()};
        for (double t : c.times) run.times.push_back(t - t0);
        return run;
    };
    const Run full = play(false);
    const Run reduced = play(true);

    const std::vector<std::string> order = {"begin", "slid", "delayed", "waited", "faded", "shook", "popped"};
    EXPECT_EQ(full.log, order);
    EXPECT_EQ(reduced.log, order);
    EXPECT_VEC_NEAR(reduced.position, full.position.x, full.position.y, 1e-6);
    EXPECT_VEC_NEAR(reduced.scale, 1.5, 1.5, 1e-9);
    EXPECT_VEC_NEAR(full.scale, 1.5, 1.5, 1e-9);
    EXPECT_NEAR(reduced.alpha, 0.25, 1e-3);

    // The slide is over at once (an awaited tween costs a routine two frames either way); the
    // 3-second wait, the delayed call's half second, the fade's 0.2 s and the pop's delay are
    // kept as they were.
    const double frame = 2.5 / 60.0;
    EXPECT_LE(reduced.times[1], frame);
    EXPECT_GE(full.times[1], 0.75 - 1e-9);
    auto gap = [](const Run& r, int from, int to) { return r.times[size_t(to)] - r.times[size_t(from)]; };
    EXPECT_NEAR(gap(reduced, 1, 2), 0.5, frame);
    EXPECT_NEAR(gap(reduced, 1, 3), 3.0, frame);
    EXPECT_NEAR(gap(reduced, 3, 4), 0.2, frame);
    EXPECT_LE(gap(reduced, 4, 5), frame);
    EXPECT_NEAR(gap(reduced, 5, 6), 0.1, frame);
}

TEST_F(ReducedMotionTest, SequencesKeepIntervalsAndCallbackOrderWhileTheirMovesLandAtOnce) {
    Tw().SetReducedMotion(true);
    std::vector<std::string> log;
    std::vector<double> at;
    auto note = [&](const char* what) {
        log.push_back(what);
        at.push_back(engine->Clock().Time());
    };
    const double t0 = engine->Clock().Time();
    Tw().CreateSequence()
        .Append(Tw().AnchorPosY(box, -300, 1.0))
        .AppendCallback([&] { note("moved"); })
        .AppendInterval(1.0)
        .Append(Tw().Fade(image, 0, 0.5))
        .Join(Tw().Rotate(box, 90, 0.5))
        .AppendCallback([&] { note("gone"); });
    engine->Advance(0.1);
    EXPECT_NEAR(box->AnchoredPosition().y, -300, 1e-9) << "the move lands at once";
    engine->Advance(3);
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "gone"}));
    ASSERT_EQ(at.size(), 2u);
    EXPECT_LE(at[0] - t0, 1.0 / 60.0 + 1e-9);
    EXPECT_NEAR(at[1] - at[0], 1.5, 1.0 / 30.0) << "the interval and the fade keep their time";
    EXPECT_NEAR(box->RotationZ(), 90, 1e-9);
    EXPECT_NEAR(image->Alpha(), 0, 1e-9);
}

TEST_F(ReducedMotionTest, EndlessMotionHoldsStillAndValuesAndTrailsBehave) {
    Tw().SetReducedMotion(true);
    // An endless spin (a loader wheel) parks; a slider's fill (the question timer) keeps its pace.
    Element* wheel = Box(Root(), "wheel", {0, 0}, {50, 50});
    Tw().Rotate(wheel, -360, 1.0, RotateMode::FastBeyond360).SetLoops(-1, LoopType::Incremental).SetEase(Ease::Linear);
    Element* bar = Box(Root(), "bar", {0, 0}, {400, 40});
    auto* slider = bar->AddComponent<Slider>();
    Tw().Value(slider, 1, 10).SetEase(Ease::Linear);
    engine->Advance(0.5);
    const double angle = wheel->RotationZ();
    engine->Advance(0.5);
    EXPECT_EQ(wheel->RotationZ(), angle) << "the wheel does not turn";
    EXPECT_NEAR(slider->Value(), 0.1, 0.01) << "the timer's fill keeps its time";

    // A flight with a trail: the flyer jumps and leaves no streak behind.
    Element* flyer = Box(Root(), "flyer", {0, 0}, {20, 20});
    auto* trail = flyer->AddComponent<Trail>();
    Tw().AnchorPos(flyer, {600, 900}, 0.8);
    engine->Advance(0.2);
    EXPECT_VEC_NEAR(flyer->AnchoredPosition(), 600, 900, 1e-9);
    EXPECT_EQ(trail->PointCount(), 0u);

    // Switched off again, motion is back for the tweens made from then on.
    Tw().SetReducedMotion(false);
    Tw().AnchorPosX(flyer, 0, 1.0).SetEase(Ease::Linear);
    engine->Advance(0.5);
    EXPECT_NEAR(flyer->AnchoredPosition().x, 300, 20);
    EXPECT_GT(trail->PointCount(), 1u);
}
