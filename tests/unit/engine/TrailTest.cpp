/*
 * Checks that a trail leaves a coloured ribbon behind a moving element and that its points expire,
 * and that the curves and gradients used for such effects blend between their keys.
 */
#include "EngineFixture.h"

#include "engine/components/Image.h"
#include "engine/components/Trail.h"

using namespace engine;

TEST_F(EngineTest, ATrailFollowsItsElementAndFadesAfterItsTime) {
    Element* voter = Box(Root(), "voter", {-400, 0}, {100, 100});
    voter->AddComponent<Image>()->SetColor(Qt::white);
    auto* trail = voter->AddComponent<Trail>();
    trail->SetTime(0.3);
    trail->SetWidthMultiplier(60);
    trail->SetGradient(ColorGradient::Fade(QColor(255, 0, 0), 1, 0));
    // 800 units in 0.5 s, so after the 0.25 s below the voter is at x 0 with its trail stretching
    // to the left.
    Tw().AnchorPosX(voter, 400, 0.5).SetEase(Ease::Linear);
    engine->Advance(0.25);
    EXPECT_GT(trail->PointCount(), 5u);
    // The ribbon lies behind the voter, where it has just been.
    const QImage img = engine->RenderToImage();
    // The voter reaches 50 units to each side, so 80 behind its centre is clear of the white image
    // and on the ribbon. Low green tells the red ribbon from white.
    const QColor behind = img.pixelColor(engine->WorldToScreen({voter->Position().x - 80, 0}).toPoint());
    EXPECT_GT(behind.red(), 100);
    EXPECT_LT(behind.green(), 60);
    // Switched off, no new points; the old ones age out.
    trail->SetEmitting(false);
    // Twice the trail's 0.3 s, so even the newest point has expired.
    engine->Advance(0.6);
    EXPECT_EQ(trail->PointCount(), 0u);
}

TEST(CurveTest, CurvesAndGradientsBlendBetweenKeys) {
    // Values run straight between keys: 0.25 is midway between 1 and 0.2, so 0.6. Before the first
    // key and after the last, the end values hold.
    const AnimationCurve width({{0, 1}, {0.5, 0.2}, {1, 0}});
    EXPECT_DOUBLE_EQ(width.Evaluate(-1), 1);
    EXPECT_DOUBLE_EQ(width.Evaluate(0.25), 0.6);
    EXPECT_DOUBLE_EQ(width.Evaluate(0.75), 0.1);
    EXPECT_DOUBLE_EQ(width.Evaluate(2), 0);
    // Colour and opacity have separate key lists, each blended on its own.
    const ColorGradient g({{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}}, {{0, 1}, {1, 0}});
    const QColor mid = g.Evaluate(0.5);
    EXPECT_NEAR(mid.redF(), 0.5, 0.01);
    EXPECT_NEAR(mid.blueF(), 0.5, 0.01);
    EXPECT_NEAR(mid.alphaF(), 0.5, 0.01);
}
