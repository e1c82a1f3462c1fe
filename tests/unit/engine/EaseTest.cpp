/*
 * Checks the easing curves against formulas written out here by hand. A table pairs an Ease value
 * with a reference function of progress from 0 to 1, and the first test samples both sides at the
 * same points. The elastic helpers take amplitude and period as arguments, so the second test can
 * reuse them for custom values passed to EvaluateEase. The last test runs a real tween in an
 * engine to show which curve applies when none is named.
 */
#include "EngineFixture.h"

#include "engine/tween/Ease.h"

#include <cmath>
#include <functional>
#include <numbers>

using namespace engine;

namespace {

// Penner's equations written out independently, to catch a name mapped onto the wrong curve.
constexpr double PI = std::numbers::pi;
// Overshoot of the Back rows below, which are compared with EvaluateEase called without an
// overshoot argument.
constexpr double S = 1.70158;

// Four parabolas of equal steepness, each shifted to its own lowest point. The added constants
// make neighbours meet: at t = 1 / 2.75 the first piece gives 1, and the second gives 7.5625 *
// (0.5 / 2.75)^2 + 0.75 = 0.25 + 0.75 = 1.
double OutBounce(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) { t -= 1.5 / 2.75; return 7.5625 * t * t + 0.75; }
    if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return 7.5625 * t * t + 0.9375; }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

// A decaying sine around 1. The phase s makes the sine equal -1 / a at t = 0, so the curve starts
// at 0. At t = 1 a small remainder of up to a / 1024 can be left, which is why the ends are
// returned directly.
double OutElastic(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    double s;
    // asin(1 / a) has no real value for a < 1, so such an amplitude is raised to 1. The phase is
    // then a quarter period, the same as p / (2 * PI) * asin(1).
    if (a < 1) { a = 1; s = p / 4; } else { s = p / (2 * PI) * std::asin(1 / a); }
    return a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * PI / p) + 1;
}

// The growing counterpart of OutElastic: shifting t to -1..0 makes the power rise from 2^-10 to 1,
// so the swings get larger towards the end.
double InElastic(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    double s;
    if (a < 1) { a = 1; s = p / 4; } else { s = p / (2 * PI) * std::asin(1 / a); }
    t -= 1;
    return -(a * std::pow(2, 10 * t) * std::sin((t - s) * 2 * PI / p));
}

// Rescales t to -1..1 and joins a growing half to a decaying half. Both give 0.5 at the middle,
// where the sine is -1 / a: the first tends to -0.5 * a * (-1 / a), the second is 0.5 * a * (-1 /
// a) + 1.
double InOutElastic(double t, double a, double p) {
    if (t == 0 || t == 1) return t;
    double s;
    if (a < 1) { a = 1; s = p / 4; } else { s = p / (2 * PI) * std::asin(1 / a); }
    t = t * 2 - 1;
    if (t < 0) return -0.5 * a * std::pow(2, 10 * t) * std::sin((t - s) * 2 * PI / p);
    return 0.5 * a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * PI / p) + 1;
}

struct Reference {
    Ease ease;
    std::function<double(double)> f;
};

// The loop takes the ease and its curve from the same row, so the order of rows is free. A new
// ease needs a row here, or the size check fails.
const Reference REFERENCES[] = {
    {Ease::Linear, [](double t) { return t; }},
    {Ease::InSine, [](double t) { return 1 - std::cos(t * PI / 2); }},
    {Ease::OutSine, [](double t) { return std::sin(t * PI / 2); }},
    {Ease::InOutSine, [](double t) { return -(std::cos(PI * t) - 1) / 2; }},
    {Ease::InQuad, [](double t) { return t * t; }},
    {Ease::OutQuad, [](double t) { return t * (2 - t); }},
    {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }},
    {Ease::InCubic, [](double t) { return t * t * t; }},
    {Ease::OutCubic, [](double t) { return std::pow(t - 1, 3) + 1; }},
    {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * t * t * t : 1 + 4 * std::pow(t - 1, 3); }},
    {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
    {Ease::OutQuart, [](double t) { return 1 - std::pow(t - 1, 4); }},
    {Ease::InOutQuart, [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4); }},
    {Ease::InQuint, [](double t) { return std::pow(t, 5); }},
    {Ease::OutQuint, [](double t) { return 1 + std::pow(t - 1, 5); }},
    {Ease::InOutQuint, [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5); }},
    // Penner's exponential eases carry a 0.001 correction so they meet 0 and 1.
    {Ease::InExpo, [](double t) { return t == 0 || t == 1 ? t : std::pow(2, 10 * (t - 1)) - 0.001; }},
    {Ease::OutExpo, [](double t) { return t == 1 ? 1 : 1.001 * (1 - std::pow(2, -10 * t)); }},
    {Ease::InOutExpo, [](double t) {
         // The ends must be exact: at t = 0 the formula below would give 0.5 / 1024 - 0.0005,
         // about -0.00001, which is outside the 1e-6 tolerance.
         if (t == 0 || t == 1) return t;
         t *= 2;
         return t < 1 ? 0.5 * std::pow(2, 10 * (t - 1)) - 0.0005 : 0.5 * 1.0005 * (2 - std::pow(2, -10 * (t - 1)));
     }},
    {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
    {Ease::OutCirc, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
    {Ease::InOutCirc, [](double t) {
         // Doubling t gives each half its own quarter circle. At t = 0.5 the second branch takes
         // over with sqrt(1 - 1) = 0 and returns 0.5.
         t *= 2;
         return t < 1 ? -0.5 * (std::sqrt(1 - t * t) - 1) : 0.5 * (std::sqrt(1 - (t - 2) * (t - 2)) + 1);
     }},
    {Ease::InElastic, [](double t) { return InElastic(t, 1, 0.3); }},
    {Ease::OutElastic, [](double t) { return OutElastic(t, 1, 0.3); }},
    {Ease::InOutElastic, [](double t) { return InOutElastic(t, 1, 0.3); }},
    {Ease::InBack, [](double t) { return t * t * ((S + 1) * t - S); }},
    {Ease::OutBack, [](double t) { t -= 1; return t * t * ((S + 1) * t + S) + 1; }},
    {Ease::InOutBack, [](double t) {
         // The in-out form uses a larger overshoot, 1.70158 * 1.525 = about 2.595, because each
         // half is scaled down by 0.5.
         const double s = S * 1.525;
         t *= 2;
         if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
         t -= 2;
         return 0.5 * (t * t * ((s + 1) * t + s) + 2);
     }},
    {Ease::InBounce, [](double t) { return 1 - OutBounce(1 - t); }},
    {Ease::OutBounce, [](double t) { return OutBounce(t); }},
    {Ease::InOutBounce, [](double t) { return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : OutBounce(2 * t - 1) / 2 + 0.5; }},
};

} // namespace

// The sample points include both ends, where special cases apply, and 0.5, where the in-out curves
// change branch.
TEST(EaseTest, EveryEaseMatchesPennersEquationAtFixedPoints) {
    ASSERT_EQ(std::size(REFERENCES), AllEases().size()) << "an ease without a reference";
    for (const auto& r : REFERENCES) {
        SCOPED_TRACE(EaseName(r.ease).toStdString());
        for (double t : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0})
            EXPECT_NEAR(EvaluateEase(r.ease, t), r.f(t), 1e-6) << "t = " << t;
    }
}

TEST(EaseTest, BackOvershootAndElasticAmplitudeAndPeriodAreHonoured) {
    // out-back with a bigger overshoot goes further past 1.
    auto outBack = [](double t, double s) { t -= 1; return t * t * ((s + 1) * t + s) + 1; };
    // At t = 0.7 the shifted t is -0.3, so overshoot 3 gives 0.09 * (4 * -0.3 + 3) + 1 = 1.162,
    // while the default gives about 1.080.
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.7, 3.0), outBack(0.7, 3.0), 1e-6);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7, 3.0), EvaluateEase(Ease::OutBack, 0.7));
    // The PIN field's out-elastic with amplitude 4 and period 1, and the title's amplitude 0.25
    // (an amplitude under 1 counts as 1).
    for (double t : {0.1, 0.3, 0.6, 0.85}) {
        EXPECT_NEAR(EvaluateEase(Ease::OutElastic, t, 4, 1), OutElastic(t, 4, 1), 1e-6) << t;
        EXPECT_NEAR(EvaluateEase(Ease::OutElastic, t, 0.25, 1), OutElastic(t, 1, 1), 1e-6) << t;
        // With the period left out, the curve must match the reference at 0.3.
        EXPECT_NEAR(EvaluateEase(Ease::OutElastic, t, 1.15), OutElastic(t, 1.15, 0.3), 1e-6) << t;
    }
}

// OutQuad is t * (2 - t), so a quarter of the way through the box is at 43.75 and halfway at 75. A
// linear tween would be at 25 and 50.
TEST_F(EngineTest, ATweenWithoutANamedEaseUsesOutQuad) {
    EXPECT_EQ(DEFAULT_EASE, Ease::OutQuad);
    Element* box = Box(Root(), "box", {0, 0}, {10, 10});
    Tw().AnchorPosX(box, 100, 1.0);
    engine->Advance(0.25, 0.25);
    EXPECT_NEAR(box->AnchoredPosition().x, 100 * 0.25 * 1.75, 1e-9);
    engine->Advance(0.25, 0.25);
    EXPECT_NEAR(box->AnchoredPosition().x, 75, 1e-9);
}
