/*
 * Pins down how elements turn anchors, pivot, size, rotation and scale into world coordinates, and
 * how the element tree is searched, reparented and copied. World coordinates start at the canvas
 * centre with y upwards, screen coordinates at the top left with y downwards. Many expected values
 * are worked out by hand from a parent of known size; other tests set a value and read it back
 * through the inverse operation, or compare the state before and after a change.
 */
#include "EngineFixture.h"

#include "engine/components/Slider.h"

using namespace engine;

namespace {

// Inputs for one element and its world rectangle, given as lower-left corner and size. The pivot
// lands on its anchor point plus anchoredPosition, and the size is the anchor span plus sizeDelta.
// For the middle half, anchors 0.25 to 0.75 span 500 of the parent's 1000 and the pivot sits at y
// -200 + 100 = -100, so the rectangle is 500 by 50 from (-150, -100).
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    double rotation;
    Vector2 scale;
    Rect expectedWorld;
};

// The parent spans x -400..600 and y -1200..800 in world units (1000 × 2000 centred at 100,-200).
const RectCase CASES[] = {
    {"centred", {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {200, 100}, 0, {1, 1}, {0, -250, 200, 100}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100}, 0, {1, 1}, {-390, -1180, 200, 100}},
    {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {200, 100}, 0, {1, 1}, {390, 680, 200, 100}},
    {"stretched with insets", {0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {-100, -200}, 0, {1, 1}, {-350, -1100, 900, 1800}},
    {"stretched, pivot bottom-left", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {-100, -200}, 0, {1, 1}, {-400, -1200, 900, 1800}},
    {"top band", {0, 1}, {1, 1}, {0.5, 1}, {0, -50}, {0, 300}, 0, {1, 1}, {-400, 450, 1000, 300}},
    {"middle half, pivot at bottom", {0.25, 0.5}, {0.75, 0.5}, {0.5, 0}, {0, 100}, {0, 50}, 0, {1, 1}, {-150, -100, 500, 50}},
    {"scaled about a corner pivot", {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {0, 0}, {100, 50}, 0, {2, 2}, {100, -200, 200, 100}},
    {"quarter turn", {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {200, 100}, 90, {1, 1}, {50, -300, 100, 200}},
};

} // namespace

TEST_F(EngineTest, WorldRectsFollowAnchorsPivotSizeRotationAndScale) {
    Element* parent = Box(Root(), "parent", {100, -200}, {1000, 2000});
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        Element* e = parent->AddChild(QString::fromLatin1(c.name));
        e->SetAnchors(c.anchorMin, c.anchorMax);
        e->SetPivot(c.pivot);
        e->SetAnchoredPosition(c.anchoredPosition);
        e->SetSizeDelta(c.sizeDelta);
        // Rotation and scale act about the pivot: a quarter turn of 200 by 100 about its centre
        // (100, -200) covers 100 by 200 from (50, -300).
        e->SetRotationZ(c.rotation);
        e->SetScale(c.scale);
        const Rect r = e->WorldRect();
        EXPECT_NEAR(r.x, c.expectedWorld.x, 1e-6);
        EXPECT_NEAR(r.y, c.expectedWorld.y, 1e-6);
        EXPECT_NEAR(r.width, c.expectedWorld.width, 1e-6);
        EXPECT_NEAR(r.height, c.expectedWorld.height, 1e-6);
    }
}

TEST_F(EngineTest, CanvasIsCentredOnTheWorldOriginAndScalesByHeight) {
    // Until the screen is configured below, the canvas is 1284 by 2778.
    EXPECT_VEC_NEAR(Root()->WorldRect().Min(), -642, -1389, 1e-9);
    engine->ConfigureScreen(1080, 1920);
    const Vector2 size = engine->CanvasSize();
    // The height stays 2778 units whatever the screen, and the width follows its aspect ratio,
    // here 1562.625.
    EXPECT_NEAR(size.y, 2778, 1e-9);
    EXPECT_NEAR(size.x, 1080.0 * 2778 / 1920, 1e-9);
    // A tap at the screen's centre is the world origin on every phone.
    EXPECT_VEC_NEAR(engine->ScreenToWorld({540, 960}), 0, 0, 1e-9);
    // The screen's top-left corner has a positive world y, because the y axis flips between the
    // two systems.
    EXPECT_VEC_NEAR(engine->ScreenToWorld({0, 0}), -size.x / 2, 1389, 1e-9);
    const QPointF back = engine->WorldToScreen({123, -456});
    EXPECT_VEC_NEAR(engine->ScreenToWorld(back), 123, -456, 1e-9);
}

// The outside positions the slide helpers compute: put pivot and anchors at the side's
// reference point, the position just outside, read the local position, restore.
TEST_F(EngineTest, LocalPositionGivesTheSlideHelpersTheirOutsidePoints) {
    Element* parent = Box(Root(), "parent", {0, 0}, {1080, 1920});
    Element* e = Box(parent, "e", {0, 50}, {200, 100});
    struct Side {
        const char* name;
        Vector2 q;
        bool horizontal;
        double sign;
        Vector2 expected;
    };
    const Side sides[] = {{"left", {0, 0.5}, true, -1, {-640, 50}},
                          {"right", {1, 0.5}, true, 1, {640, 50}},
                          {"up", {0.5, 1}, false, 1, {0, 1010}},
                          {"bottom", {0.5, 0}, false, -1, {0, -1010}}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.name);
        // Saved because the pivot, anchors and position are all overwritten below, and the next
        // side starts from the same element.
        const Vector2 pivot = e->Pivot(), amin = e->AnchorMin(), amax = e->AnchorMax(), pos = e->AnchoredPosition();
        const double w = e->Width(), h = e->Height();
        e->SetPivot(s.q);
        e->SetAnchors(s.q, s.q);
        // Only the sliding axis moves; the other keeps its old position. For the left side the
        // anchor is at the parent's edge, -540, and the pivot goes a width of 200 further, so
        // local x is -740.
        e->SetAnchoredPosition(s.horizontal ? Vector2{s.sign * w, pos.y} : Vector2{pos.x, s.sign * h});
        const Vector2 local = e->LocalPosition();
        e->SetPivot(pivot);
        e->SetAnchors(amin, amax);
        e->SetAnchoredPosition(pos);
        // Goes from the side's pivot back to the element's centre: left gives -740 + 100 = -640,
        // up gives 960 + 100 - 50 = 1010.
        const Vector2 result = s.horizontal ? Vector2{local.x - s.sign * w / 2, local.y} : Vector2{local.x, local.y - s.sign * h / 2};
        EXPECT_VEC_NEAR(result, s.expected.x, s.expected.y, 1e-9);
        // Anything the restore left changed would carry over into the next side.
        EXPECT_VEC_NEAR(e->AnchoredPosition(), 0, 50, 1e-12);
    }
}

TEST_F(EngineTest, WorldPositionRoundTripsThroughRotatedAndScaledParents) {
    Element* a = Box(Root(), "a", {300, 400}, {500, 500});
    a->SetRotationZ(30);
    // Unequal scale above a rotated child shears it, so the way back has to invert the combined
    // transform; undoing one rotation and one scale would not be enough.
    a->SetScale({2, 0.5});
    Element* b = Box(a, "b", {40, -60}, {100, 100});
    b->SetPivot({0, 1});
    b->SetRotationZ(-75);
    b->SetPosition({-123.5, 987.25});
    EXPECT_VEC_NEAR(b->Position(), -123.5, 987.25, 1e-9);
    EXPECT_VEC_NEAR(b->InverseTransformPoint(b->TransformPoint({7, -3})), 7, -3, 1e-9);
}

TEST_F(EngineTest, ReparentingKeepsTheWorldPlacementWhenAsked) {
    Element* a = Box(Root(), "a", {300, 400}, {500, 500});
    a->SetRotationZ(20);
    Element* b = Box(Root(), "b", {-200, -100}, {600, 300});
    b->SetScale(1.5);
    Element* child = Box(a, "child", {50, 60}, {120, 80});
    const auto before = child->GetWorldCorners();
    // b is scaled equally both ways, so child can make up for the new parent with its own rotation
    // and scale. Under an unevenly scaled parent a turned child could not always keep its corners.
    child->SetParent(b, true);
    EXPECT_EQ(child->Parent(), b);
    const auto after = child->GetWorldCorners();
    for (int i = 0; i < 4; ++i) EXPECT_VEC_NEAR(after[size_t(i)], before[size_t(i)].x, before[size_t(i)].y, 1e-6);

    const Vector2 anchored = child->AnchoredPosition();
    child->SetParent(a, false);
    // Without keeping the world placement, the local values carry over untouched, hence the
    // tolerance of 0.
    EXPECT_VEC_NEAR(child->AnchoredPosition(), anchored.x, anchored.y, 0);
    EXPECT_EQ(a->ChildCount(), 1);
    EXPECT_EQ(b->ChildCount(), 0);
}

TEST_F(EngineTest, FindWalksPathsDepthFirstAndPathNamesTheChainBelowTheCanvas) {
    Element* view = Root()->AddChild("LobbyView");
    Element* panel = view->AddChild("panel");
    Element* deep = panel->AddChild("btnContinue");
    Element* second = view->AddChild("btnContinue");
    Element* other = Root()->AddChild("OtherView")->AddChild("btnContinue");
    // A step in the path may skip levels: btnContinue is found inside panel, whose subtree is
    // searched before the later sibling second.
    EXPECT_EQ(engine->Find(u"LobbyView/btnContinue"), deep); // first depth-first match
    EXPECT_EQ(engine->Find(u"LobbyView/panel/btnContinue"), deep);
    EXPECT_EQ(engine->Find(u"OtherView/btnContinue"), other);
    EXPECT_EQ(engine->Find(u"LobbyView/nothing"), nullptr);
    EXPECT_EQ(deep->Path(), "LobbyView/panel/btnContinue");
    deep->Destroy();
    // No tick lies in between, so a destroyed element stops being found at once and the next match
    // takes its place.
    EXPECT_EQ(engine->Find(u"LobbyView/btnContinue"), second);
}

TEST_F(EngineTest, InstantiateCopiesTheSubtreeAndPointsCopiedReferencesAtTheCopies) {
    Element* src = Box(Root(), "tile", {10, 20}, {100, 100});
    src->SetRotationZ(12);
    Element* label = src->AddChild("label");
    label->SetActive(false);
    Element* fill = src->AddChild("fill");
    auto* slider = src->AddComponent<Slider>();
    slider->SetFillRect(fill);
    slider->SetValue(0.25);
    Element* copy = Element::Instantiate(src, Root(), true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "tile");
    EXPECT_NE(copy, src);
    ASSERT_EQ(copy->ChildCount(), 2);
    // Inactive children are copied too, and stay inactive.
    EXPECT_FALSE(copy->Child(0)->ActiveSelf());
    auto* copiedSlider = copy->GetComponent<Slider>();
    ASSERT_NE(copiedSlider, nullptr);
    // Child 1 is the copy of fill, which was added after label. A reference into the copied
    // subtree is redirected to the matching element of the copy.
    EXPECT_EQ(copiedSlider->FillRect(), copy->Child(1));
    EXPECT_DOUBLE_EQ(copiedSlider->Value(), 0.25);
    // Moving the copy's slider moves the copy's fill, not the source's.
    copiedSlider->SetValue(1);
    EXPECT_DOUBLE_EQ(copy->Child(1)->AnchorMax().x, 1);
    // The slider's value drives the right anchor of its fill, so the source still shows the 0.25
    // set before copying.
    EXPECT_DOUBLE_EQ(fill->AnchorMax().x, 0.25);
    EXPECT_VEC_NEAR(copy->Position(), src->Position().x, src->Position().y, 1e-9);
    EXPECT_NEAR(copy->RotationZ(), 12, 1e-9);
}
