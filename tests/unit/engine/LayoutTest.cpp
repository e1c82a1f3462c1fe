/*
 * Checks where a horizontal layout puts its children and how it sizes them, in a row 1000 wide
 * centred on the world origin, so that its left edge is at x -500. One test lets a frame tick
 * apply the layout, the other calls Rebuild directly.
 */
#include "EngineFixture.h"

#include "engine/components/HorizontalLayout.h"
#include "engine/components/LayoutElement.h"

using namespace engine;

TEST_F(EngineTest, AHorizontalLayoutPlacesActiveChildrenLeftToRight) {
    Element* row = Box(Root(), "row", {0, 0}, {1000, 200});
    auto* layout = row->AddComponent<HorizontalLayout>();
    layout->SetSpacing(20);
    layout->SetPadding({10, 10, 0, 0});
    layout->SetChildAlignment(TextAnchor::MiddleCenter);
    Element* a = Box(row, "a", {0, 0}, {100, 100});
    Element* hidden = Box(row, "hidden", {0, 0}, {100, 100});
    hidden->SetActive(false);
    Element* b = Box(row, "b", {0, 0}, {200, 50});
    engine->Tick(0.016);
    // 100 + 20 + 200 = 320 wide, centred in 980 after padding: starts at 10 + 330 = 340.
    EXPECT_NEAR(a->WorldRect().x, -500 + 340, 1e-9);
    // The 120 is a's width of 100 plus the spacing of 20; hidden, between them in child order,
    // takes neither width nor spacing while inactive.
    EXPECT_NEAR(b->WorldRect().x, -500 + 340 + 120, 1e-9);
    EXPECT_NEAR(a->WorldRect().Center().y, 0, 1e-9);
    EXPECT_NEAR(b->WorldRect().Center().y, 0, 1e-9);

    hidden->SetActive(true); // the layout notices and lays out again before the next frame
    engine->Tick(0.016);
    // With hidden back the content is 440 wide, so a starts 10 + 270 = 280 from the row's edge.
    EXPECT_NEAR(a->WorldRect().x, -500 + 10 + (980 - 440) / 2.0, 1e-9);
    EXPECT_NEAR(hidden->WorldRect().x, a->WorldRect().XMax() + 20, 1e-9);
}

TEST_F(EngineTest, AHorizontalLayoutCanSizeAndExpandItsChildren) {
    Element* row = Box(Root(), "row", {0, 0}, {1000, 200});
    auto* layout = row->AddComponent<HorizontalLayout>();
    layout->SetChildControlSize(true, true);
    layout->SetChildForceExpand(true, true);
    Element* a = Box(row, "a", {0, 0}, {100, 100});
    Element* b = Box(row, "b", {0, 0}, {100, 100});
    // a has no LayoutElement and counts with its own 100, so 1000 - 100 - 300 leaves 600, and each
    // child gains 300.
    b->AddComponent<LayoutElement>()->preferredWidth = 300;
    layout->Rebuild();
    // 600 spare, shared equally.
    EXPECT_NEAR(a->Width(), 400, 1e-9);
    EXPECT_NEAR(b->Width(), 600, 1e-9);
    EXPECT_NEAR(a->Height(), 200, 1e-9);
    EXPECT_NEAR(b->WorldRect().XMax(), 500, 1e-9);
}
