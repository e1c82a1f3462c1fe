/*
 * Checks how pointer input finds its target and what that target does with it: clicks, drags,
 * toggles, long presses and right clicks. Tests place elements in canvas coordinates, convert
 * points to screen pixels and send them to engine->Input(). Later siblings lie on top, so the
 * order in which a test creates elements decides which one is hit. The long-press tests add a pill
 * around a button and move the frame clock and the wall clock separately.
 */
#include "EngineFixture.h"

#include "engine/components/Button.h"
#include "engine/components/CanvasGroup.h"
#include "engine/components/Image.h"
#include "engine/components/LongPress.h"
#include "engine/components/RectMask.h"
#include "engine/components/Toggle.h"
#include "engine/components/ToggleGroup.h"

#include <string>
#include <vector>

using namespace engine;

// Adds builders for clickable elements. The click counter belongs to the caller and is held by
// pointer, so it must outlive any click on the button.
class InputTest : public EngineTest {
protected:
    // A button with an image, at an anchored position of the canvas.
    Button* MakeButton(Element* parent, const char* name, Vector2 pos, Vector2 size, int* clicks) {
        Element* e = Box(parent, name, pos, size);
        // The image gives the element something that a raycast can hit.
        e->AddComponent<Image>();
        auto* b = e->AddComponent<Button>();
        // A null counter is allowed, for tests that attach their own listeners.
        if (clicks) b->OnClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    QPointF ScreenOf(Element* e) { return engine->ScreenPointOf(e); }
};

TEST_F(InputTest, APressAndReleaseOnTheSameTopmostTargetClicksIt) {
    int below = 0, above = 0;
    Button* under = MakeButton(Root(), "under", {0, 0}, {400, 400}, &below);
    MakeButton(Root(), "over", {100, 0}, {200, 200}, &above); // later sibling: drawn on top
    // The upper button covers x from 0 to 200 on the canvas, so a point left of the centre meets
    // the lower one alone.
    engine->Input().Click(ScreenOf(under->GetElement()) + QPointF(-150, 0)); // only the lower one there
    engine->Input().Click(engine->WorldToScreen({100, 0}));                 // both: the upper one wins
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);

    // Press on one, release on the other: no click for either.
    engine->Input().PointerDown(engine->WorldToScreen({-150, 0}));
    // The press went to the lower button and the release lands on the upper one; a click needs
    // both on the same target.
    engine->Input().PointerUp(engine->WorldToScreen({100, 0}));
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST_F(InputTest, ClickHandlersGetTheWorldPositionOfThePress) {
    Button* b = MakeButton(Root(), "b", {-300, 500}, {300, 300}, nullptr);
    // Starts far outside the canvas, so a listener that is never called fails the check.
    Vector2 at{1e9, 1e9};
    b->OnClickAt.AddListener([&](Vector2 p) { at = p; });
    // The point is off the button's centre by (50, -50), which tells the position of the press
    // from that of the element.
    engine->Input().Click(engine->WorldToScreen({-250, 450}));
    EXPECT_VEC_NEAR(at, -250, 450, 1e-6);
}

// Three elements lie over the button, and each lets the press through for a different reason: its
// image is no raycast target, its group does not block, or it is inactive.
TEST_F(InputTest, WhatCannotBeHitLetsThePressThrough) {
    int clicks = 0;
    MakeButton(Root(), "button", {0, 0}, {400, 400}, &clicks);
    Element* decoration = Box(Root(), "decoration", {0, 0}, {400, 400});
    decoration->AddComponent<Image>()->SetRaycastTarget(false);
    Element* ghost = Box(Root(), "ghost", {0, 0}, {400, 400});
    ghost->AddComponent<Image>();
    auto* group = ghost->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    Element* hidden = Box(Root(), "hidden", {0, 0}, {400, 400});
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    const QPointF centre = engine->WorldToScreen({0, 0});
    engine->Input().Click(centre);
    EXPECT_EQ(clicks, 1);

    group->SetBlocksRaycasts(true); // now the ghost is in the way
    engine->Input().Click(centre);
    EXPECT_EQ(clicks, 1);
    // The ghost has no button, yet it still takes the press; a click does not fall through to the
    // next element below.
    EXPECT_EQ(engine->Input().Raycast(centre), ghost);
}

TEST_F(InputTest, NonInteractableButtonsAndGroupsDoNotClick) {
    int clicks = 0;
    Element* panel = Root()->AddChild("panel");
    panel->Stretch();
    auto* group = panel->AddComponent<CanvasGroup>();
    Button* b = MakeButton(panel, "b", {0, 0}, {300, 300}, &clicks);
    const QPointF at = ScreenOf(b->GetElement());
    b->SetInteractable(false);
    engine->Input().Click(at);
    b->SetInteractable(true);
    // The button is interactable again here, but the group above it now blocks both the pointer
    // click and a direct Press. The single click counted comes from the last attempt.
    group->SetInteractable(false);
    engine->Input().Click(at);
    EXPECT_FALSE(b->Press());
    group->SetInteractable(true);
    engine->Input().Click(at);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, APressedButtonShrinksAndADragIsNoClick) {
    int clicks = 0;
    Button* b = MakeButton(Root(), "b", {0, 0}, {600, 600}, &clicks);
    b->SetPressedScale(0.96);
    const QPointF at = ScreenOf(b->GetElement());
    engine->Input().PointerDown(at);
    EXPECT_TRUE(b->IsPressed());
    EXPECT_DOUBLE_EQ(b->RenderScale(), 0.96);
    // Moving past the threshold gives up the press for good: releasing back at the starting point
    // does not click.
    engine->Input().PointerMove(at + QPointF(0, 2 * InputSystem::DRAG_THRESHOLD));
    EXPECT_FALSE(b->IsPressed());
    engine->Input().PointerUp(at);
    EXPECT_EQ(clicks, 0);
}

TEST_F(InputTest, MasksKeepHiddenPartsOfChildrenFromBeingHit) {
    int clicks = 0;
    Element* viewport = Box(Root(), "viewport", {0, 0}, {400, 400});
    viewport->AddComponent<RectMask>();
    // The button reaches from y = -600 to 600 but the viewport shows -200 to 200, so y = 500 is on
    // the button and clipped, while y = 150 is visible.
    MakeButton(viewport, "tall", {0, 0}, {300, 1200}, &clicks);
    engine->Input().Click(engine->WorldToScreen({0, 500})); // on the button, outside the mask
    EXPECT_EQ(clicks, 0);
    engine->Input().Click(engine->WorldToScreen({0, 150}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, AButtonMayDestroyItsOwnViewFromItsClick) {
    Element* view = Root()->AddChild("PopupView");
    Button* close = MakeButton(view, "btnClose", {0, 0}, {200, 200}, nullptr);
    bool after = false;
    // Destroys the button in the middle of its own click. The second listener must still run, and
    // the view can no longer be found straight afterwards.
    close->OnClick.AddListener([&] { view->Destroy(); });
    close->OnClick.AddListener([&] { after = true; });
    engine->Input().Click(engine->WorldToScreen({0, 0}));
    EXPECT_TRUE(after) << "the click's listeners finish";
    EXPECT_EQ(engine->Find(u"PopupView"), nullptr);
    // Runs a frame after the destruction, which must cope with the pressed button being gone.
    engine->Tick(0.016);
}

TEST_F(InputTest, TogglesInAGroupKeepOneOn) {
    Element* groupEl = Root()->AddChild("group");
    auto* group = groupEl->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        Element* t = Box(groupEl, "toggle", {double(i) * 300 - 300, 0}, {200, 200});
        t->AddComponent<Image>();
        auto* toggle = t->AddComponent<Toggle>();
        toggle->SetGroup(group);
        // Captures i by value because the listener outlives the loop iteration.
        toggle->OnValueChanged.AddListener([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(toggle);
    }
    toggles[0]->SetIsOn(true);
    // Turning toggle 2 on turns toggle 0 off, and "0-" is reported before "2+". The second click
    // changes nothing, so it adds no entry.
    engine->Input().Click(ScreenOf(toggles[2]->GetElement()));
    engine->Input().Click(ScreenOf(toggles[2]->GetElement())); // on, in a group without switch-off: stays on
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "2+"}));
}

// ---- Long press and right click ----------------------------------------------------------------

class LongPressTest : public InputTest {
protected:
    // A button (the child) inside a pill that takes long presses, as the lobby's pills are.
    void SetUp() override {
        InputTest::SetUp();
        pill = Box(Root(), "pill", {0, 0}, {600, 200});
        pill->AddComponent<Image>();
        // The handler sits on the pill, not on the button inside, so a press held on the button
        // has to reach it through the parent.
        pill->AddComponent<LongPress>()->OnLongPress.AddListener([this](Vector2 at) {
            ++longPresses;
            where = at;
        });
        MakeButton(pill, "button", {-200, 0}, {150, 150}, &clicks);
    }
    LongPress* Handler() { return pill->GetComponent<LongPress>(); }

    Element* pill = nullptr;
    int longPresses = 0, clicks = 0;
    Vector2 where{1e9, 1e9};
};

TEST_F(LongPressTest, AHeldPressBecomesALongPressAndClicksNothing) {
    struct Case {
        const char* name;
        Vector2 at;          // where the press goes down (world)
        double held;         // seconds between press and release, in frames
        Vector2 moveBy;      // moved by this much (screen pixels) a frame after the press
        bool framesTick;     // false: the frame clock slept, only the wall clock moved
        int longPresses, clicks;
    };
    // The cases are given relative to the threshold, so they still hold if the constant changes.
    const double due = InputSystem::LONG_PRESS_SECONDS;
    const Case cases[] = {
        {"held on the pill", {100, 0}, due + 0.1, {0, 0}, true, 1, 0},
        {"held on the button inside", {-200, 0}, due + 0.1, {0, 0}, true, 1, 0},
        {"short on the button: a click", {-200, 0}, due - 0.2, {0, 0}, true, 0, 1},
        {"short on the pill: nothing", {100, 0}, due - 0.2, {0, 0}, true, 0, 0},
        {"a drag is no long press", {100, 0}, due + 0.1, {0, InputSystem::DRAG_THRESHOLD + 2}, true, 0, 0},
        {"a wobble under the drag threshold still is", {100, 0}, due + 0.1, {0, InputSystem::DRAG_THRESHOLD - 3}, true, 1, 0},
        {"no frame came: the release sees it", {-200, 0}, due + 0.1, {0, 0}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pill and its counters are shared by all cases.
        longPresses = clicks = 0;
        const QPointF down = engine->WorldToScreen(c.at);
        engine->Input().PointerDown(down);
        if (c.framesTick) {
            // Waits briefly before moving, so that a drag happens while the long press is still
            // pending. The two waits add up to c.held.
            engine->Advance(0.05);
            engine->Input().PointerMove(down + QPointF(c.moveBy.x, c.moveBy.y));
            engine->Advance(c.held - 0.05);
            // A long press is there before the finger lifts.
            EXPECT_EQ(longPresses, c.longPresses);
        } else {
            // With no frames, nothing can notice the long press while it is held. The release has
            // to find it from the time that passed on the wall clock.
            wallClock->Advance(c.held);
        }
        engine->Input().PointerUp(down + QPointF(c.moveBy.x, c.moveBy.y));
        // Lets another second pass, which would show a late long press or click.
        engine->Advance(1);
        EXPECT_EQ(longPresses, c.longPresses);
        EXPECT_EQ(clicks, c.clicks);
        // Reports where the press went down, even when the finger wobbled before the long press
        // came.
        if (c.longPresses) EXPECT_VEC_NEAR(where, c.at.x, c.at.y, 1e-6);
    }
}

// The click lands on the inner button: the pill gets a long press without any waiting, and the
// button is not clicked.
TEST_F(LongPressTest, ARightClickIsALongPressAtOnce) {
    EXPECT_TRUE(engine->Input().SecondaryClick(engine->WorldToScreen({-200, 0})));
    EXPECT_EQ(longPresses, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_VEC_NEAR(where, -200, 0, 1e-6);
    // Where nothing takes a long press, it does nothing.
    EXPECT_FALSE(engine->Input().SecondaryClick(engine->WorldToScreen({0, 800})));
    // A hidden pill takes none.
    pill->SetActive(false);
    EXPECT_FALSE(engine->Input().SecondaryClick(engine->WorldToScreen({100, 0})));
    EXPECT_EQ(longPresses, 1);
}

TEST_F(LongPressTest, AHandlerThatHidesItsPillEndsThePressCleanly) {
    // Added after the counting listener, so the press is counted before the pill disappears.
    Handler()->OnLongPress.AddListener([this](Vector2) { pill->SetActive(false); });
    const QPointF at = engine->WorldToScreen({100, 0});
    engine->Input().PointerDown(at);
    engine->Advance(InputSystem::LONG_PRESS_SECONDS + 0.1);
    EXPECT_EQ(longPresses, 1);
    // The release arrives when its target is already hidden. It must add no second long press and
    // must leave the pointer up.
    engine->Input().PointerUp(at);
    engine->Advance(1);
    EXPECT_EQ(longPresses, 1);
    EXPECT_FALSE(engine->Input().IsPointerDown());
}
