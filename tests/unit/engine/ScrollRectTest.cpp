/*
 * Checks how a scroll view moves its content: by normalised position, by dragging, by coasting
 * after a flick, and when there is nothing to scroll. The fixture puts content 3000 high into a
 * view 1000 high, which leaves 2000 units of travel, and most expected numbers follow from that.
 * The content's anchored y is the distance scrolled, 0 at the top and 2000 at the bottom, whereas
 * the normalised position runs the other way, from 1 to 0.
 */
#include "EngineFixture.h"

#include "engine/components/Image.h"
#include "engine/components/RectMask.h"
#include "engine/components/ScrollRect.h"

using namespace engine;

class ScrollRectTest : public EngineTest {
protected:
    void SetUp() override {
        // Must come first, as Root() belongs to the engine that the base fixture sets up.
        EngineTest::SetUp();
        view = Box(Root(), "scrollRect", {0, 0}, {1000, 1000});
        view->AddComponent<Image>();
        view->AddComponent<RectMask>();
        scroll = view->AddComponent<ScrollRect>();
        content = view->AddChild("content");
        // Anchors along the view's top edge and a pivot at the content's top make anchored y 0
        // when the two tops meet. Across, the content stretches with the view, so its size delta
        // is 0 there; down, the delta is the full height.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5, 1});
        content->SetSizeDelta({0, 3000});
        scroll->SetContent(content);
    }
    Element* view = nullptr;
    Element* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, NormalisedPositionRunsFromTopToBottom) {
    EXPECT_DOUBLE_EQ(scroll->VerticalNormalizedPosition(), 1);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->AnchoredPosition().y, 2000, 1e-9);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-9);
    // The offset is (1 - position) * 2000, so 0.25 gives 1500.
    scroll->SetVerticalNormalizedPosition(0.25);
    EXPECT_NEAR(content->AnchoredPosition().y, 1500, 1e-9);
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 1e-9);
}

TEST_F(ScrollRectTest, DraggingScrollsWithinTheContentAndCoasts) {
    const QPointF from = engine->WorldToScreen({0, -300});
    const QPointF to = engine->WorldToScreen({0, 100});
    // The pointer rises from -300 to 100, and the content follows it one to one: 400 units.
    engine->Input().Drag(from, to, 8);
    EXPECT_NEAR(content->AnchoredPosition().y, 400, 1e-6);
    // Dragging far past the end stops at the bottom edge.
    engine->Input().Drag(engine->WorldToScreen({0, -450}), engine->WorldToScreen({0, 3000}), 4);
    EXPECT_NEAR(content->AnchoredPosition().y, 2000, 1e-6);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-9);

    // A quick flick keeps moving after release, slowing down.
    scroll->SetVerticalNormalizedPosition(1);
    engine->Input().PointerDown(engine->WorldToScreen({0, -400}));
    // A frame passes before each move, so the 40 units per 1/60 s give the pointer a speed to
    // coast with.
    for (int i = 1; i <= 5; ++i) {
        engine->Tick(1.0 / 60);
        engine->Input().PointerMove(engine->WorldToScreen({0, -400 + 40.0 * i}));
    }
    engine->Input().PointerUp(engine->WorldToScreen({0, -200}));
    const double released = content->AnchoredPosition().y;
    engine->Advance(0.5);
    // The pointer is up, so any further movement comes from coasting. It must be noticeable and
    // still respect the bottom edge.
    EXPECT_GT(content->AnchoredPosition().y, released + 50);
    EXPECT_LE(content->AnchoredPosition().y, 2000);
}

TEST_F(ScrollRectTest, ContentShorterThanTheViewStaysAtTheTop) {
    // 400 units in a view of 1000 leave no travel, so even a request for the bottom keeps the
    // content at 0.
    content->SetSizeDelta({0, 400});
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 1e-9);
}
