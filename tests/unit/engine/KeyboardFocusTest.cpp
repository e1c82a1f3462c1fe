/*
 * Checks that a screen can be used from the keyboard alone: Tab order, arrow moves, Enter, Space
 * and Escape, and the ring drawn around the focus. The fixture lays out a small screen and logs
 * the name of each button pressed. Tests send named or typed keys to engine->Input() and ask its
 * navigator for the current element or the list of reachable ones. That list follows what is
 * visible, interactable and uncovered at the moment, so tests change the screen and read it again.
 */
#include "EngineFixture.h"

#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "engine/components/Toggle.h"
#include "engine/design/Theme.h"
#include "engine/input/ElementVisibility.h"
#include "engine/render/FocusRing.h"

#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {
using K = KeyInput::Key;
}

// A small screen:    [back]            title
//                    [ name field          ]
//                    [a]   [b]   [c]           (a vote row; c is a toggle)
//                    [    Continue         ]
class KeyboardFocusTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        screen = Root()->AddChild(QStringLiteral("Screen"));
        screen->Stretch();
        back = MakeButton(screen, "btnBack", {-450, 1100}, {140, 140});
        Element* fieldElement = Box(screen, "inputName", {0, 700}, {1000, 160});
        fieldElement->AddComponent<Image>();
        Element* label = Box(fieldElement, "txtName", {0, 0}, {900, 140});
        auto* text = label->AddComponent<Text>();
        // The label lies over the field, so it is kept out of raycasts to let presses reach the
        // field itself.
        text->SetRaycastTarget(false);
        field = fieldElement->AddComponent<InputField>();
        field->SetTextComponent(text);
        a = MakeButton(screen, "a", {-350, 200}, {240, 240});
        // 10 units above a and 20 above c, yet the three must count as one row: strict sorting by
        // height would put b first.
        b = MakeButton(screen, "b", {0, 210}, {240, 240}); // a little off the row's line
        Element* c = Box(screen, "c", {350, 190}, {240, 240});
        c->AddComponent<Image>();
        toggle = c->AddComponent<Toggle>();
        cont = MakeButton(screen, "btnContinue", {0, -600}, {1000, 168});
    }
    Element* MakeButton(Element* parent, const char* name, Vector2 pos, Vector2 size) {
        Element* e = Box(parent, name, pos, size);
        e->AddComponent<Image>();
        // Copied into the listener, which then does not depend on the caller's pointer.
        const std::string n = name;
        e->AddComponent<Button>()->OnClick.AddListener([this, n] { clicks.push_back(n); });
        return e;
    }
    // Returns whether the input system made use of the key, which the tests check as well as the
    // effect.
    bool Key(K k) { return engine->Input().Key(KeyInput::Named(k)); }
    Element* Focus() const { return engine->Input().Navigator().Current(); }
    // Lists the names in the order in which Tab visits them.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (Element* e : engine->Input().Navigator().Focusables()) names.push_back(e->Name().toStdString());
        return names;
    }

    Element* screen = nullptr;
    Element* back = nullptr;
    InputField* field = nullptr;
    Element* a = nullptr;
    Element* b = nullptr;
    Toggle* toggle = nullptr;
    Element* cont = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(KeyboardFocusTest, TabWalksThePressableElementsInReadingOrderAndWraps) {
    EXPECT_EQ(Order(), (std::vector<std::string>{"btnBack", "inputName", "a", "b", "c", "btnContinue"}));
    // Hidden, not interactable or covered: out of the walk.
    b->SetActive(false);
    cont->GetComponent<Button>()->SetInteractable(false);
    // 300 units wide around the same centre as a, so it hides all of a's 240. As a later sibling
    // it is on top.
    Element* cover = Box(screen, "cover", {-350, 200}, {300, 300});
    cover->AddComponent<Image>(); // drawn over a, takes its presses
    EXPECT_EQ(Order(), (std::vector<std::string>{"btnBack", "inputName", "c"}));
    cover->Destroy();
    b->SetActive(true);
    cont->GetComponent<Button>()->SetInteractable(true);

    std::vector<std::string> walked;
    // Six elements and seven steps: the last one wraps to btnBack, and BackTab then wraps the
    // other way to btnContinue.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(Key(K::Tab));
        walked.push_back(Focus()->Name().toStdString());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"btnBack", "inputName", "a", "b", "c", "btnContinue", "btnBack"}));
    ASSERT_TRUE(Key(K::BackTab));
    EXPECT_EQ(Focus(), cont);
    EXPECT_TRUE(engine->Input().Navigator().RingVisible());
    EXPECT_TRUE(clicks.empty()) << "moving the focus presses nothing";
}

// Walks the screen from top to bottom with one key after another, so each step relies on where the
// one before left the focus.
TEST_F(KeyboardFocusTest, EnterAndSpacePressTheFocusedElementAndTheFieldTakesTyping) {
    Key(K::Tab); // back
    Key(K::Tab); // the field: its edit starts
    EXPECT_TRUE(field->IsFocused());
    engine->Input().TypeText(QStringLiteral("Ann"));
    // A space can arrive as typed text or as a named key. Both must enter the field, which gives
    // the two spaces in "Ann  B".
    engine->Input().Key(KeyInput::Typed(QStringLiteral(" ")));
    engine->Input().Key(KeyInput::Named(K::Space));
    engine->Input().TypeText(QStringLiteral("B"));
    EXPECT_EQ(field->GetText(), QStringLiteral("Ann  B")) << "space is typed into a field";
    Key(K::Left); // the caret, not the focus
    EXPECT_EQ(Focus(), field->GetElement());
    Key(K::Tab); // ends the edit, moves on
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(Focus(), a);
    EXPECT_TRUE(Key(K::Enter));
    Key(K::Tab);
    // Outside a field both forms press the focused element: the typed one clicks b, the named one
    // switches the toggle. The toggle has no click listener, so it is missing from clicks.
    engine->Input().Key(KeyInput::Typed(QStringLiteral(" ")));
    Key(K::Tab);
    EXPECT_TRUE(Key(K::Space));
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(engine->Input().Navigator().RingVisible()) << "a key press keeps the ring";

    // The pointer takes over: the ring goes, focus stays for the next key.
    engine->Input().Click(engine->ScreenPointOf(cont));
    EXPECT_FALSE(engine->Input().Navigator().RingVisible());
    EXPECT_TRUE(Key(K::Tab));
    EXPECT_TRUE(engine->Input().Navigator().RingVisible());
}

TEST_F(KeyboardFocusTest, ArrowsMoveToTheNearestElementInTheirDirection) {
    struct Case {
        Element** from;
        K key;
        const char* to; // "" when nothing lies that way
    };
    // Left of a there is nothing, although btnBack is centred 100 units further left: it is also
    // 900 units higher, so it does not count as lying that way.
    const Case cases[] = {
        {&a, K::Right, "b"}, {&b, K::Right, "c"}, {&b, K::Left, "a"},      {&a, K::Left, ""},
        {&b, K::Down, "btnContinue"}, {&b, K::Up, "inputName"}, {&cont, K::Down, ""},
    };
    for (const Case& c : cases) {
        // Sets the start anew for each case, so a case does not depend on the one before.
        engine->Input().Navigator().SetFocus(*c.from);
        const bool moved = Key(c.key);
        // A key with nowhere to go is reported as unused, and the focus stays where it was.
        EXPECT_EQ(moved, *c.to != '\0') << (*c.from)->Name().toStdString();
        if (*c.to) EXPECT_EQ(Focus()->Name().toStdString(), c.to) << (*c.from)->Name().toStdString();
        else EXPECT_EQ(Focus(), *c.from);
    }
    // From the name field, Up and Down leave it (its caret keys are Left and Right).
    engine->Input().Navigator().SetFocus(field->GetElement());
    ASSERT_TRUE(field->IsFocused());
    // Leaving the field by arrow must also end its edit, or later typing would still go into it.
    Key(K::Down);
    EXPECT_NE(Focus(), field->GetElement());
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(KeyboardFocusTest, EscapePressesTheBackOrCloseButtonOnTopAndAPopupKeepsTheFocusInside) {
    EXPECT_FALSE(Key(K::Escape)) << "nothing is a back button until the game says so";
    // The filter tells the navigator which elements Escape may press; without one, Escape is not
    // used.
    engine->Input().Navigator().SetCancelFilter([](const Element* e) {
        return e->Name() == QStringLiteral("btnBack") || e->Name() == QStringLiteral("btnClose");
    });
    EXPECT_TRUE(Key(K::Escape));
    EXPECT_EQ(clicks, (std::vector<std::string>{"btnBack"}));

    // A popup over the screen: its dim takes every press, so only its own buttons are reached.
    Element* popup = Root()->AddChild(QStringLiteral("Popup"));
    popup->Stretch();
    // The image stretches over the whole screen, so all elements below count as covered and drop
    // out of the walk.
    popup->AddComponent<Image>()->SetColor(QColor(0, 0, 0, 120));
    MakeButton(popup, "btnOk", {0, 0}, {600, 168});
    MakeButton(popup, "btnClose", {300, 400}, {120, 120});
    // btnClose was created second but is 400 units higher, so it comes first in reading order.
    EXPECT_EQ(Order(), (std::vector<std::string>{"btnClose", "btnOk"}));
    Key(K::Tab);
    EXPECT_EQ(Focus()->Name(), QStringLiteral("btnClose"));
    Key(K::Tab);
    Key(K::Tab);
    EXPECT_EQ(Focus()->Name(), QStringLiteral("btnClose")) << "Tab wraps inside the popup";
    clicks.clear();
    // The filter accepts btnBack as well, but the popup covers it, so the press goes to btnClose.
    EXPECT_TRUE(Key(K::Escape));
    EXPECT_EQ(clicks, (std::vector<std::string>{"btnClose"})) << "the popup's close, not the screen's back";
}

TEST_F(KeyboardFocusTest, TheRingIsDrawnAroundTheFocusedElementOverEverything) {
    // Renders the whole screen and reads one pixel, so the same spot can be compared with and
    // without the ring.
    auto ringPixels = [this](Element* e) {
        const QImage image = engine->RenderToImage();
        // Just outside the element's left edge, where the ring's light inner line runs.
        const QRectF r = ElementVisibility::ScreenRect(*engine, e);
        // The rectangle is in screen pixels while the gap is in canvas units, so the gap has to be
        // scaled.
        const double k = engine->CanvasScale();
        const int x = int(r.left() - FocusRing::GAP * k);
        const int y = int(r.center().y());
        return image.pixelColor(x, y);
    };
    // Taken before anything has focus, as the plain background to compare with.
    const QColor before = ringPixels(cont);
    engine->Input().Navigator().SetFocus(cont);
    const QColor focused = ringPixels(cont);
    EXPECT_NE(before, focused);
    EXPECT_EQ(focused.rgb(), design::accent.rgb());
    engine->Input().PointerDown({5, 5});
    engine->Input().PointerUp({5, 5});
    EXPECT_EQ(ringPixels(cont), before) << "the pointer hides the ring";
}

TEST_F(KeyboardFocusTest, ABackdropThatClosesItsPopupAnswersEscapeAndACardThatOnlySwallowsTapsIsNoStop) {
    engine->Input().Navigator().SetCancelFilter([](const Element* e) {
        return e->Name() == QStringLiteral("imgDim") || e->Name() == QStringLiteral("btnBack");
    });
    // A sheet: its dim closes it; its card takes taps only so that they miss the dim.
    Element* popup = Root()->AddChild(QStringLiteral("Sheet"));
    popup->Stretch();
    // Large enough to cover the screen, with the card on top of its middle.
    MakeButton(popup, "imgDim", {0, 0}, {1284, 2778});
    Element* card = Box(popup, "rectCard", {0, 0}, {1000, 900});
    card->AddComponent<Image>();
    // A button without a listener: it takes the tap so that the dim does not, but pressing it does
    // nothing, so it is left out of the walk.
    card->AddComponent<Button>();
    MakeButton(card, "btnGallery", {0, 0}, {600, 168});
    EXPECT_EQ(Order(), (std::vector<std::string>{"btnGallery"})) << "neither the card nor the covered dim";
    // The dim is no Tab stop here, yet Escape must still find and press it.
    EXPECT_TRUE(Key(K::Escape));
    EXPECT_EQ(clicks, (std::vector<std::string>{"imgDim"})) << "the sheet's dim, not the screen's back";

    // With the sheet hidden, its dim no longer counts and Escape reaches the screen's own back
    // button again.
    popup->SetActive(false);
    clicks.clear();
    EXPECT_TRUE(Key(K::Escape));
    EXPECT_EQ(clicks, (std::vector<std::string>{"btnBack"}));
}
