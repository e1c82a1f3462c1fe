/*
 * Checks that the engine asks for a repaint only where and when the picture changes, and that it
 * can tell how long its clock may sleep. The damage tests share a scene, with a box to change and
 * a far element that must stay untouched, and a PaintLog that gathers the repaint requests. The
 * usual path is to tick until the scene is still, clear the log, make a change, tick again and
 * compare. One test instead paints the damage into a kept image and holds it against full renders.
 * The last two tests drive the frame clock and the frame statistics without an engine.
 */
#include "EngineFixture.h"

#include "engine/components/CanvasGroup.h"
#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/components/LongPress.h"
#include "engine/components/SoftMask.h"
#include "engine/components/Text.h"
#include "engine/components/Trail.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Waits.h"
#include "engine/input/FocusNavigator.h"
#include "engine/render/FocusRing.h"
#include "engine/render/Sprite.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr double NEVER = std::numeric_limits<double>::infinity();

// What each frame asked the window to repaint.
struct PaintLog {
    // Hooks itself into the engine's render request. The callback keeps this object's address, so
    // the log must not be copied or moved while hooked; the fixture holds it in a unique_ptr.
    explicit PaintLog(Engine& engine) : _engine(engine) {
        engine.SetRenderRequest([this] {
            ++paints;
            // Regions are joined until Clear, so after several frames damage holds everything they
            // asked for, while paints tells how often they asked.
            damage += _engine.FrameDamage();
        });
    }
    void Clear() {
        paints = 0;
        damage = QRegion();
    }
    int paints = 0;
    QRegion damage;

private:
    Engine& _engine;
};

// The element's rect on the screen, in virtual screen pixels.
QRect ScreenRectOf(const Engine& engine, const Element* e) {
    const auto corners = e->GetWorldCorners();
    QRectF r;
    // QRectF::united ignores a rect of zero size, so each corner is given 0.001 in both directions
    // to make it count. toAlignedRect then rounds outwards: a span from 100.4 to 200.2 becomes 100
    // to 201.
    for (const auto& c : corners) r = r.united(QRectF(engine.WorldToScreen(c), QSizeF(0.001, 0.001)));
    return r.toAlignedRect();
}

// A behaviour that overrides Update and so needs each frame, which must keep the clock from
// sleeping.
class Poller : public Behaviour {
protected:
    void Update() override { ++updates; }

public:
    int updates = 0;
};

} // namespace

class DamageTest : public EngineTest {
protected:
    // Also called by hand between the cases of a test, so the scene is made anew for each of them.
    // The closing tick takes the first paint of the new elements; tests that count paints clear
    // the log after it.
    void SetUp() override {
        EngineTest::SetUp();
        log = std::make_unique<PaintLog>(*engine);
        box = Box(Root(), "box", {-300, 600}, {200, 200});
        image = box->AddComponent<Image>();
        image->SetColor(QColor(200, 40, 40));
        far = Box(Root(), "far", {300, -900}, {100, 100});
        far->AddComponent<Image>()->SetColor(QColor(40, 200, 40));
        engine->Tick(1.0 / 60);
    }
    void TearDown() override {
        log.reset();
        EngineTest::TearDown();
    }

public: // the cases' lambdas reach in through a reference
    using EngineTest::Box;
    using EngineTest::engine;
    using EngineTest::Root;
    using EngineTest::Tw;
    std::unique_ptr<PaintLog> log;
    Element* box = nullptr;
    Image* image = nullptr;
    Element* far = nullptr;
};

// Each case runs on a fresh scene. The test framework has already called SetUp once and will call
// TearDown once more at the end, so each round tears down first and then sets up, which keeps the
// pairs even.
TEST_F(DamageTest, EveryChangeToWhatIsDrawnRepaintsItsElementAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void(DamageTest&)> change;
    };
    const Sprite art = Sprite::FromSvgData(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><circle cx="4" cy="4" r="4" fill="#fff"/></svg>)", "dot");
    const std::vector<Case> cases = {
        {"anchored position", [](DamageTest& t) { t.box->SetAnchoredPositionX(-310); }},
        {"size", [](DamageTest& t) { t.box->SetSizeDelta({180, 200}); }},
        {"rotation", [](DamageTest& t) { t.box->SetRotationZ(10); }},
        {"scale", [](DamageTest& t) { t.box->SetScale(0.9); }},
        {"pivot", [](DamageTest& t) { t.box->SetPivot({0.4, 0.5}); }},
        {"colour", [](DamageTest& t) { t.image->SetColor(Qt::blue); }},
        {"alpha", [](DamageTest& t) { t.image->SetAlpha(0.5); }},
        {"tint", [](DamageTest& t) { t.image->SetTint(QColor(230, 230, 230)); }},
        {"sprite", [art](DamageTest& t) { t.image->SetSprite(art); }},
        {"shape", [](DamageTest& t) { t.image->SetShape(ImageShape::Circle); }},
        {"fill amount", [](DamageTest& t) { t.image->SetFillAmount(0.5); }},
        {"outline", [](DamageTest& t) { t.image->SetOutline(6, Qt::white); }},
        {"component switched off", [](DamageTest& t) { t.image->SetEnabled(false); }},
        {"canvas group alpha", [](DamageTest& t) { t.box->AddComponent<CanvasGroup>(); }},
        {"hidden", [](DamageTest& t) { t.box->SetActive(false); }},
        {"destroyed", [](DamageTest& t) { t.box->Destroy(); }},
        {"a drawn child added", [](DamageTest& t) { t.box->AddChild("dot")->AddComponent<Image>(); }},
        {"text set", [](DamageTest& t) { t.box->AddChild("label")->AddComponent<Text>()->SetText("Hi"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Taken before the change, since a case may move, hide or destroy the box. After the
        // change the checks use this rect and no longer touch box itself.
        const QRect before = ScreenRectOf(*engine, box);
        engine->Tick(1.0 / 60);
        log->Clear();
        engine->Tick(1.0 / 60);
        EXPECT_EQ(log->paints, 0) << "an unchanged frame paints nothing";
        c.change(*this);
        // One frame gathers the whole change, even where a case makes several calls, so exactly
        // one paint is expected.
        engine->Tick(1.0 / 60);
        EXPECT_EQ(log->paints, 1);
        EXPECT_TRUE(log->damage.contains(before.center()));
        EXPECT_FALSE(log->damage.intersects(ScreenRectOf(*engine, far)));
        log->Clear();
        engine->Tick(1.0 / 60);
        EXPECT_EQ(log->paints, 0) << "the change is painted once";
    }
}

// The counterpart of the test above: setting a value to what it already is, or touching something
// that is not drawn, must cost no paint at all.
TEST_F(DamageTest, WhatDrawsNothingNewPaintsNothing) {
    struct Case {
        const char* name;
        std::function<void(DamageTest&)> change;
    };
    const std::vector<Case> cases = {
        {"the same position", [](DamageTest& t) { t.box->SetAnchoredPosition({-300, 600}); }},
        {"the same colour", [](DamageTest& t) { t.image->SetColor(QColor(200, 40, 40)); }},
        {"the same size", [](DamageTest& t) { t.box->SetSizeDelta({200, 200}); }},
        {"a name", [](DamageTest& t) { t.box->SetName("renamed"); }},
        {"whether it takes presses", [](DamageTest& t) { t.image->SetRaycastTarget(false); }},
        {"an empty element moving", [](DamageTest& t) { t.Box(t.Root(), "empty", {0, 0}, {50, 50})->SetAnchoredPositionX(80); }},
        {"a hidden element changing", [](DamageTest& t) {
             // Switched off before it gets its image, so it has never been on the screen when its
             // colour and place change.
             Element* hidden = t.box->AddChild("hidden");
             hidden->SetActive(false);
             hidden->AddComponent<Image>()->SetColor(Qt::yellow);
             hidden->SetAnchoredPositionX(40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine->Tick(1.0 / 60);
        log->Clear();
        c.change(*this);
        engine->Tick(1.0 / 60);
        EXPECT_EQ(log->paints, 0);
    }
}

TEST_F(DamageTest, AMovingElementRepaintsItsOldAndNewRectsButNotTheWayBetween) {
    Element* parent = Root()->AddChild("parent"); // draws nothing itself: its child moves with it
    parent->SetSizeDelta({0, 0});
    Element* child = Box(parent, "child", {-400, 0}, {120, 120});
    child->AddComponent<Image>()->SetShape(ImageShape::Circle);
    engine->Tick(1.0 / 60);
    const QRect oldRect = ScreenRectOf(*engine, child);
    log->Clear();
    // Takes the child from -400 to 400, with (0, 0) halfway. Damage kept as one bounding rect
    // around both places would cover that point and fail the check below.
    parent->SetAnchoredPositionX(800);
    engine->Tick(1.0 / 60);
    const QRect newRect = ScreenRectOf(*engine, child);
    ASSERT_EQ(log->paints, 1);
    EXPECT_TRUE(log->damage.contains(oldRect));
    EXPECT_TRUE(log->damage.contains(newRect));
    EXPECT_FALSE(log->damage.contains(engine->WorldToScreen({0, 0}).toPoint()));
    EXPECT_FALSE(log->damage.intersects(ScreenRectOf(*engine, far)));
    // No more than the two rects and their antialiasing edge.
    const int edge = 2 * 4 * (oldRect.width() + oldRect.height()) + 64;
    qint64 area = 0;
    // The rects of a QRegion do not overlap, so their areas add up without counting a pixel twice.
    for (const QRect& r : log->damage) area += qint64(r.width()) * r.height();
    // The allowance is what a border of 4 pixels adds to a rect: for 50 by 50 it is 8 * 100 + 64 =
    // 864, the same as 58 * 58 - 50 * 50. It is granted twice, for the old and the new place.
    EXPECT_LE(area, 2 * qint64(oldRect.width()) * oldRect.height() + 2 * edge);
}

// Patches one image with nothing but each frame's damage, and on every sixth frame holds it
// against a full render, pixel for pixel. A spot left out of the damage stays stale until
// something repaints it, so a mistake made between two comparisons can still be caught by the next
// one.
TEST_F(DamageTest, RepaintingOnlyTheDamageDrawsWhatAFullRenderDraws) {
    // The screen size is set before the first render, because shown has to keep the same size as
    // the full renders it is compared with.
    engine->ConfigureScreen(428, 926);
    Fonts::RegisterAll();
    Element* bg = Root()->AddChild("bg");
    bg->Stretch();
    bg->AddComponent<Image>()->SetGradient(ImageGradient{QColor(40, 20, 90), QColor(90, 30, 120)});
    // The box and far from SetUp are already children of the root, so the background has to go to
    // the front of the list to be drawn behind them.
    bg->SetAsFirstSibling();
    // A card with a shadow sliding in, a label whose text changes, a pulsing circle, a
    // masked strip moving inside its mask, a fading group, a voter with a trail, a hidden one.
    Element* card = Box(Root(), "card", {0, -1600}, {900, 500});
    auto* cardImage = card->AddComponent<Image>();
    cardImage->SetCornerRadius(40);
    cardImage->SetShadow(ShadowStyle{});
    auto* label = Box(card, "label", {0, 0}, {800, 160})->AddComponent<Text>();
    label->SetFontSize(90);
    label->SetColor(Qt::black);
    label->SetText("Who would");
    Tw().AnchorPosY(card, 400, 0.6).SetEase(Ease::OutBack);
    Element* pulse = Box(Root(), "pulse", {-350, -500}, {200, 200});
    pulse->AddComponent<Image>()->SetShape(ImageShape::Circle);
    Tw().Scale(pulse, 1.3, 0.3).SetLoops(-1, LoopType::Yoyo);
    Element* window = Box(Root(), "window", {250, -500}, {300, 300});
    window->AddComponent<Image>()->SetShape(ImageShape::Circle);
    window->AddComponent<SoftMask>()->SetShowMaskGraphic(false);
    Element* strip = Box(window, "strip", {-300, 0}, {200, 600});
    strip->AddComponent<Image>()->SetColor(QColor(250, 200, 0));
    // The strip travels from -300 to 300 in a window 300 wide, so the mask cuts it off along the
    // way.
    Tw().AnchorPosX(strip, 300, 1.2).SetEase(Ease::Linear);
    Element* group = Box(Root(), "group", {0, -1000}, {600, 200});
    group->AddComponent<Image>()->SetColor(QColor(0, 160, 220));
    Tw().Fade(group->AddComponent<CanvasGroup>(), 0.0, 0.9);
    Element* voter = Box(Root(), "voter", {-500, 1100}, {90, 90});
    voter->AddComponent<Image>()->SetShape(ImageShape::Circle);
    auto* trail = voter->AddComponent<Trail>();
    trail->SetTime(0.25);
    trail->SetGradient(ColorGradient::Fade(QColor(255, 90, 120), 1, 0));
    Tw().Path(voter, {{-500, 1100}, {0, 700}, {500, 1100}}, 0.8);
    Element* gone = Box(Root(), "gone", {400, 1300}, {150, 150});
    gone->AddComponent<Image>()->SetColor(Qt::white);
    Tw().DelayedCall(0.5, [gone] { gone->SetActive(false); });
    Tw().DelayedCall(0.7, [label] { label->SetText("Who would rather"); });

    // The window's canvas: drawn in full once, then only where each frame says.
    engine->Tick(1.0 / 60);
    QImage shown = engine->RenderToImage();
    // From here on each frame's request patches shown straight away, where the log would only have
    // counted it.
    engine->SetRenderRequest([&] {
        const QRegion damage = engine->FrameDamage();
        QPainter p(&shown);
        p.setClipRegion(damage);
        // Wipe first: smooth edges and see-through parts blend with what lies beneath them, so
        // drawing over the old pixels would give other colours than a full render.
        p.fillRect(shown.rect(), Qt::black);
        engine->Render(p, QRectF(shown.rect()), &damage);
    });
    // 90 frames make 1.5 s, longer than the strip's 1.2 s, so the scene is also compared after the
    // timed moves have ended. The comparisons fall on frames 6, 12 and so on up to 90, fifteen in
    // all, but damage is painted on the frames between as well.
    for (int frame = 1; frame <= 90; ++frame) {
        engine->Tick(1.0 / 60);
        if (frame % 6 != 0) continue;
        const QImage full = engine->RenderToImage();
        int wrong = 0;
        QPoint first;
        for (int y = 0; y < full.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(full.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            // Only the first differing pixel is kept for the message, while wrong goes on
            // counting. There is no tolerance: one differing pixel fails the test.
            for (int x = 0; x < full.width(); ++x)
                if (a[x] != b[x] && wrong++ == 0) first = {x, y};
        }
        ASSERT_EQ(wrong, 0) << "frame " << frame << ": first stale pixel at " << first.x() << "," << first.y();
    }
}

TEST_F(DamageTest, TheFrameClockMaySleepUntilTheNearestTimedWait) {
    constexpr double FRAME = 1.0 / 60;
    struct Case {
        const char* name;
        std::function<void(DamageTest&)> arrange;
        bool settle;     // one frame paints what the arrangement drew
        double expected; // real seconds from then; infinity: never
    };
    // Makes the arrangement for one timed wait. The host gets a tick before its routine begins, so
    // the wait starts after that tick and not with it.
    auto waiting = [](double seconds, bool realtime, double timeScale) {
        return [=](DamageTest& t) {
            t.engine->Clock().SetTimeScale(timeScale);
            auto* host = t.box->AddComponent<Behaviour>();
            t.engine->Tick(FRAME); // started
            // This lambda must capture nothing: a coroutine copies its parameters into its own
            // frame, but captures would stay in the lambda, which is gone by the time the wait
            // ends.
            auto r = [](double s, bool real) -> Routine {
                if (real) co_await WaitForSecondsRealtime(s);
                else co_await WaitForSeconds(s);
            };
            host->StartRoutine(r(seconds, realtime));
        };
    };
    // The settling tick uses up one frame of each wait, hence the - FRAME. At a time scale of 0.5,
    // 2 s of game time last 4 s of real time, so 4 - 1/60 s remain; the realtime wait ignores the
    // scale and keeps 2 - 1/60 s.
    const std::vector<Case> cases = {
        {"a still screen", [](DamageTest&) {}, true, NEVER},
        {"a wait of 2 s", waiting(2, false, 1), true, 2 - FRAME},
        {"a wait of 2 s in slow motion", waiting(2, false, 0.5), true, 4 - FRAME},
        {"a realtime wait in slow motion", waiting(2, true, 0.5), true, 2 - FRAME},
        {"a running tween", [](DamageTest& t) { t.Tw().AnchorPosX(t.box, 0, 1.0); }, true, 0},
        {"a routine polling every frame", [](DamageTest& t) {
             auto* host = t.box->AddComponent<Behaviour>();
             t.engine->Tick(FRAME);
             auto r = []() -> Routine { for (;;) co_await NextFrame(); };
             host->StartRoutine(r());
         }, true, 0},
        {"a behaviour with an Update", [](DamageTest& t) { t.box->AddComponent<Poller>(); }, true, 0},
        {"a change not painted yet", [](DamageTest& t) { t.image->SetColor(Qt::cyan); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine->Tick(FRAME);
        c.arrange(*this);
        // The last case leaves this tick out, because it would paint the new colour and nothing
        // would be due any more.
        if (c.settle) engine->Tick(FRAME);
        // Infinity needs an exact comparison: EXPECT_NEAR subtracts, and infinity minus infinity
        // is not a number, which is near to nothing.
        if (std::isinf(c.expected)) EXPECT_EQ(engine->NextFrameIn(), NEVER);
        else EXPECT_NEAR(engine->NextFrameIn(), c.expected, 1e-6);
    }
}

// Focus alone is no reason to run every frame. Before the click the clock may sleep for good;
// after it, only up to the next blink of the caret, at most 0.53 s away.
TEST_F(DamageTest, AFocusedFieldWakesTheClockForItsCaretOnly) {
    Element* e = Box(Root(), "field", {0, 0}, {800, 150});
    e->AddComponent<Image>();
    auto* field = e->AddComponent<InputField>();
    Element* t = e->AddChild("txtText");
    t->Stretch();
    field->SetTextComponent(t->AddComponent<Text>());
    engine->Advance(0.1);
    EXPECT_EQ(engine->NextFrameIn(), NEVER);
    engine->Input().Click(engine->ScreenPointOf(e));
    engine->Advance(0.1);
    const double next = engine->NextFrameIn();
    EXPECT_GT(next, 0);
    EXPECT_LE(next, 0.53);
    // At the blink the caret's text is repainted, and only then.
    log->Clear();
    // Stops half a frame short of the blink, and the next step ends half a frame past it. With
    // next at 0.43 s, that is about 0.422 s with no paint and then 0.438 s with one.
    engine->Advance(next - 1.0 / 120);
    EXPECT_EQ(log->paints, 0);
    engine->Advance(1.0 / 60);
    EXPECT_EQ(log->paints, 1);
}

TEST_F(DamageTest, APressHeldStillWakesTheClockWhenItBecomesALongPress) {
    Element* pill = Box(Root(), "pill", {0, 0}, {400, 120});
    pill->AddComponent<Image>();
    int longPresses = 0;
    pill->AddComponent<LongPress>()->OnLongPress.AddListener([&](Vector2) { ++longPresses; });
    engine->Advance(0.1);
    engine->Input().PointerDown(engine->ScreenPointOf(pill));
    engine->Advance(0.2);
    // 0.2 s of the hold have passed, so the rest of LONG_PRESS_SECONDS is what the clock may
    // sleep. The tolerance of 0.02 is a little more than one frame.
    EXPECT_NEAR(engine->NextFrameIn(), InputSystem::LONG_PRESS_SECONDS - 0.2, 0.02);
    // One frame more than the rest, so that the limit is passed. The pointer is still down when
    // the clock may sleep for good again.
    engine->Advance(InputSystem::LONG_PRESS_SECONDS - 0.2 + 1.0 / 60);
    EXPECT_EQ(longPresses, 1);
    EXPECT_EQ(engine->NextFrameIn(), NEVER) << "the press is spent";
    engine->Input().PointerUp(engine->ScreenPointOf(pill));
}

TEST_F(DamageTest, TheFocusRingRepaintsWhereItWasAndWhereItGoes) {
    Element* first = Box(Root(), "first", {-300, -300}, {300, 150});
    first->AddComponent<Image>();
    Element* second = Box(Root(), "second", {300, 300}, {300, 150});
    second->AddComponent<Image>();
    engine->Tick(1.0 / 60);
    log->Clear();
    engine->Input().Navigator().SetFocus(first, true);
    // Kept in a variable because ScreenBounds follows the focus: after the move below it gives the
    // ring around the second box, and the old place could no longer be asked for.
    const QRect ringAtFirst = FocusRing::ScreenBounds(*engine);
    engine->Tick(1.0 / 60);
    if (ringAtFirst.isEmpty()) GTEST_SKIP() << "these boxes take no focus";
    EXPECT_EQ(log->paints, 1);
    EXPECT_TRUE(log->damage.contains(ringAtFirst));
    log->Clear();
    engine->Input().Navigator().SetFocus(second, true);
    engine->Tick(1.0 / 60);
    EXPECT_TRUE(log->damage.contains(ringAtFirst)) << "the old ring is wiped";
    EXPECT_TRUE(log->damage.contains(FocusRing::ScreenBounds(*engine)));
    EXPECT_FALSE(log->damage.intersects(ScreenRectOf(*engine, far)));
}

// Moves real time by hand and checks that a clock put to sleep between frames still tells the
// right time, so that a wait begun in that gap is neither cut short nor drawn out.
TEST(FrameClockTest, ASleepingClockFollowsRealTimeSoWaitsBegunBetweenFramesCountFromThen) {
    FrameClock clock;
    RoutineScheduler routines(clock);
    clock.BeginFrame(1.0);
    double real = 100; // the driver's real clock, moved by hand
    // The sleep begins with the clock at 1.0 and real time at 100. Three real seconds later Time()
    // reads 1 + 3 = 4.
    clock.Sleep([&real] { return real; });
    real += 3;
    EXPECT_DOUBLE_EQ(clock.Time(), 4.0) << "read while asleep: time has gone on";
    bool resumed = false;
    auto r = [](bool* done) -> Routine {
        co_await WaitForSeconds(1);
        *done = true;
    };
    // The wait begins at 4.0 and so ends at 5.0. Counted from the last frame, at 1.0, it would be
    // overdue already and resume on the next run.
    routines.Start(r(&resumed), nullptr);
    EXPECT_NEAR(routines.NextDueIn(), 1.0, 1e-9);
    real += 0.5;
    EXPECT_NEAR(routines.NextDueIn(), 0.5, 1e-9);
    // Wake returns the 3.5 s slept and leaves the clock at 1 + 3.5 = 4.5. The jump of 10 s after
    // it must not count.
    EXPECT_DOUBLE_EQ(clock.Wake(), 3.5);
    real += 10; // no longer followed
    // A frame of length 0 stays at 4.5, short of 5.0, so the routine keeps waiting; the frame of
    // 0.5 reaches 5.0 and resumes it.
    clock.BeginFrame(0);
    routines.RunPhase(FramePhase::Routines);
    EXPECT_FALSE(resumed);
    clock.BeginFrame(0.5);
    routines.RunPhase(FramePhase::Routines);
    EXPECT_TRUE(resumed);
    EXPECT_DOUBLE_EQ(clock.Time(), 5.0);
    // The three are the BeginFrame calls with 1.0, 0 and 0.5.
    EXPECT_EQ(clock.FrameCount(), 3u) << "sleeping ticks no frames";
}

// Feeds a known mix of frames and checks the summary. A frame costs its work and its paints
// together, and Reset must drop what came before, or the 5000 ms frame would show up as the
// maximum.
TEST(FrameStatsTest, PercentilesSlowAndFrozenFramesSinceTheReset) {
    FrameStats stats;
    stats.BeginFrame();
    stats.AddWork(5000); // before the reset: forgotten
    stats.Reset();
    // 100 frames: 90 of 2 ms, 8 of 20 ms, one of 40 ms of tick and paint, one frozen.
    auto frame = [&stats](double tickMs, double paintMs) {
        stats.BeginFrame();
        stats.AddWork(tickMs);
        if (paintMs > 0) stats.AddPaint(paintMs, false);
    };
    for (int i = 0; i < 90; ++i) frame(0.5, 1.5);
    for (int i = 0; i < 8; ++i) frame(4, 16);
    frame(10, 30);
    frame(800, 0);
    // Adds 1 ms to the 800 of the open frame, hence the maximum of 801. It also brings the paints
    // to 99 + 1, as that frame had none of its own.
    stats.AddPaint(1, true); // a paint nothing asked for, counted with the open frame
    const FrameStats::Summary s = stats.Summarize();
    EXPECT_EQ(s.frames, 100u);
    EXPECT_EQ(s.paints, 100u);
    EXPECT_EQ(s.idlePaints, 1u);
    // Sorted by cost, frames 1 to 90 take 2 ms, 91 to 98 take 20, the 99th takes 40 and the last
    // 801. So the middle falls on 2, the 95th percentile on 20 and the 99th on 40, each allowed to
    // be 0.11 off, while the maximum must be exact.
    EXPECT_NEAR(s.p50, 2.0, 0.11);
    EXPECT_NEAR(s.p95, 20.0, 0.11);
    EXPECT_NEAR(s.p99, 40.0, 0.11);
    EXPECT_NEAR(s.max, 801.0, 1e-9);
    // Eight frames of 20 ms, the one of 40 and the frozen one make ten, so a frozen frame is
    // counted as slow too.
    EXPECT_EQ(s.slow, 10u);
    EXPECT_EQ(s.frozen, 1u);
}
