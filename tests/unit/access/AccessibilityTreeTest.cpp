// The screen reader's view of real screens: walk the accessibility tree from the window's
// interface and check roles, names (translated labels for picture-only buttons), states and
// places, in English and Finnish, and that a popup hides what lies under it.
#include "AccessFixture.h"

#include "app/DebugScenes.h"
#include "app/popups/CommonView.h"
#include "engine/access/AccessibleScreen.h"
#include "engine/core/Screen.h"

#include <QAccessibleActionInterface>
#include <string>
#include <vector>

namespace {

// Plain copies of what a child reported, so a list of them stays usable after the AccessibleScreen
// that Walk made is gone.
struct Node {
    QAccessible::Role role;
    std::string name;
    QAccessible::State state;
    QRect rect;
};

// Names the roles these tests look for. Any other role prints as "role" and its number, so a
// failure message still tells it apart.
std::string RoleName(QAccessible::Role r) {
    switch (r) {
    case QAccessible::Button: return "button";
    case QAccessible::CheckBox: return "checkbox";
    case QAccessible::RadioButton: return "radio";
    case QAccessible::EditableText: return "field";
    case QAccessible::StaticText: return "text";
    default: return "role" + std::to_string(int(r));
    }
}

} // namespace

// Walk reads the tree once into values, Named looks a label up in that list, and Dump prints the
// list for failure messages.
class AccessibilityTreeTest : public AccessFixture {
protected:
    // Takes the window's direct children in index order, which is the order the reading-order
    // checks compare. It also checks that parent and index lead back from each child. These are
    // EXPECTs because gtest's ASSERT macros cannot be used in a function that returns a value; a
    // null child is recorded as a failure and skipped.
    std::vector<Node> Walk() {
        engine::AccessibleScreen screen(Engine(), nullptr);
        EXPECT_EQ(screen.role(), QAccessible::Window);
        std::vector<Node> nodes;
        for (int i = 0; i < screen.childCount(); ++i) {
            QAccessibleInterface* child = screen.child(i);
            EXPECT_TRUE(child && child->isValid());
            if (!child) continue;
            EXPECT_EQ(child->parent(), &screen);
            EXPECT_EQ(screen.indexOfChild(child), i);
            nodes.push_back({child->role(), child->text(QAccessible::Name).toStdString(), child->state(), child->rect()});
        }
        return nodes;
    }
    // Gives the first node with that name, or null. The pointer goes into the caller's vector, so
    // it holds only while that vector lives unchanged.
    const Node* Named(const std::vector<Node>& nodes, const std::string& name) {
        for (const Node& n : nodes)
            if (n.name == name) return &n;
        return nullptr;
    }
    static std::string Dump(const std::vector<Node>& nodes) {
        std::string out;
        for (const Node& n : nodes) out += RoleName(n.role) + " \"" + n.name + "\"\n";
        return out;
    }
};

TEST_F(AccessibilityTreeTest, PlayerEntryReadsItsButtonsTogglesFieldAndTextsInEachLanguage) {
    struct Case {
        const char* language;
        const char* picture, *languageButton, *sound, *motion, *field, *next;
    };
    const Case cases[] = {
        {"en", "Profile picture", "Language", "Sound", "Reduce motion", "Your name", "Continue"},
        {"fi", "Profiilikuva", "Kieli", "Ääni", "Vähemmän liikettä", "Nimesi", "Jatka"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Each language starts on a fresh App with emptied preferences, so nothing from the
        // English round reaches the Finnish one.
        TearDown();
        SetUp();
        // Must come after SetUp, which stores "en", and before Build, so the App starts in the
        // language of the case.
        fake.preferences.SetString("PREF_LANG_APP", c.language);
        Build();
        DebugScenes::Show(*app, QStringLiteral("EnterPlayerView"));
        Advance(2);
        const auto nodes = Walk();
        struct Expect {
            const char* name;
            QAccessible::Role role;
        };
        for (const Expect& e : {Expect{c.picture, QAccessible::Button}, Expect{c.languageButton, QAccessible::Button},
                                Expect{c.sound, QAccessible::CheckBox}, Expect{c.motion, QAccessible::CheckBox},
                                Expect{c.field, QAccessible::EditableText}, Expect{c.next, QAccessible::Button}}) {
            const Node* n = Named(nodes, e.name);
            // An ASSERT, since the lines below dereference n; it ends the whole test, later
            // languages included.
            ASSERT_NE(n, nullptr) << e.name << " missing from\n" << Dump(nodes);
            EXPECT_EQ(n->role, e.role) << e.name;
            // Continue is in this list too, so it must take focus even though it is disabled until
            // there is a name.
            EXPECT_TRUE(n->state.focusable) << e.name;
            // The whole rectangle has to lie on the screen; one pixel over an edge fails.
            EXPECT_TRUE(QRect(0, 0, engine::Screen::Width(), engine::Screen::Height()).contains(n->rect)) << e.name;
        }
        EXPECT_TRUE(Named(nodes, c.sound)->state.checked) << "sound is on";
        EXPECT_FALSE(Named(nodes, c.motion)->state.checked);
        EXPECT_TRUE(Named(nodes, c.next)->state.disabled) << "Continue waits for a name";
        // The screen's own sentence is read as text; no node is nameless.
        bool sentence = false;
        for (const Node& n : nodes) {
            EXPECT_FALSE(n.name.empty()) << RoleName(n.role) << " without a name in\n" << Dump(nodes);
            // The length is in UTF-8 bytes, not letters: "Vähemmän liikettä" has 17 characters but
            // 20 bytes, and so stays just short of counting as a sentence.
            sentence = sentence || (n.role == QAccessible::StaticText && n.name.size() > 20);
        }
        EXPECT_TRUE(sentence) << Dump(nodes);
        // Reading order: the top row (toggles, language) before the field, the field before Continue.
        auto index = [&](const char* name) {
            // A missing name gives -1, which would pass as being before anything. The loop above
            // has already asserted that these names are present.
            for (size_t i = 0; i < nodes.size(); ++i)
                if (nodes[i].name == name) return int(i);
            return -1;
        };
        EXPECT_LT(index(c.sound), index(c.languageButton));
        EXPECT_LT(index(c.languageButton), index(c.field));
        EXPECT_LT(index(c.field), index(c.next));
    }
}

TEST_F(AccessibilityTreeTest, APopupHidesTheScreenUnderItAndItsButtonsPressThroughTheActionInterface) {
    Build();
    DebugScenes::Show(*app, QStringLiteral("EnterPlayerView"));
    Advance(2);
    DebugScenes::Raise(*app, QStringLiteral("info-two"));
    Advance(2);
    // SetUp stored English, so the plain English labels below are the ones the screen would show
    // if the popup let it through.
    const auto nodes = Walk();
    EXPECT_EQ(Named(nodes, "Continue"), nullptr) << Dump(nodes);
    EXPECT_EQ(Named(nodes, "Language"), nullptr) << Dump(nodes);
    const std::string yes = fake.localization.Translate("Yes");
    ASSERT_NE(Named(nodes, yes), nullptr) << Dump(nodes);
    EXPECT_EQ(Named(nodes, yes)->role, QAccessible::Button);

    // Walk keeps no interfaces, only values, so pressing needs a live tree. This one stays in
    // scope for the rest of the test because it is the parent of the button used below.
    engine::AccessibleScreen screen(Engine(), nullptr);
    QAccessibleInterface* button = nullptr;
    for (int i = 0; i < screen.childCount(); ++i)
        if (screen.child(i)->text(QAccessible::Name).toStdString() == yes) button = screen.child(i);
    ASSERT_NE(button, nullptr);
    auto* action = button->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Focus comes first and the popup is checked to be still up, which shows that focusing alone
    // does not press the button.
    action->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(button->state().focused) << "the reader moves the keyboard focus";
    EXPECT_TRUE(app->GetCommonView().IsInfoPopupVisible());
    action->doAction(QAccessibleActionInterface::pressAction());
    Advance(2);
    EXPECT_FALSE(app->GetCommonView().IsInfoPopupVisible());
}

TEST_F(AccessibilityTreeTest, ThePinScreenReadsThePinAndItsBackButton) {
    Build();
    DebugScenes::Show(*app, QStringLiteral("JoinGameView:PIN"));
    Advance(2); // the host's PIN is up; the lobby follows a few seconds later
    const auto nodes = Walk();
    const Node* back = Named(nodes, fake.localization.Translate("A11Y_BACK"));
    ASSERT_NE(back, nullptr) << Dump(nodes);
    EXPECT_EQ(back->role, QAccessible::Button);
    bool pin = false;
    // Node holds names but no values, so the PIN itself is read from the live interfaces.
    engine::AccessibleScreen screen(Engine(), nullptr);
    for (int i = 0; i < screen.childCount(); ++i) {
        QAccessibleInterface* n = screen.child(i);
        if (n->role() != QAccessible::EditableText) continue;
        EXPECT_EQ(n->text(QAccessible::Name).toStdString(), fake.localization.Translate("GAME_PIN"));
        // Each editable field must carry the PIN label, but it is enough that one of them holds
        // the expected value.
        pin = pin || n->text(QAccessible::Value) == QStringLiteral("K7Q2ZD");
    }
    EXPECT_TRUE(pin) << Dump(nodes);
}
