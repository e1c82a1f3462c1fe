/*
 * Drives a text field through the engine's input system, the way a user would, and checks the
 * text, the caret, the focus and the events that come out. The fixture builds a field with a text
 * element and a placeholder and records each reported value in changes. Focus clicks the field, so
 * a test has to call it before typing. Most tests then send text or named keys to engine->Input()
 * and read the result back from the field.
 */
#include "EngineFixture.h"

#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"

#include <string>
#include <vector>

using namespace engine;

// Holds plain pointers into the element tree, which the engine owns; they are valid from SetUp
// until TearDown destroys the engine.
class InputFieldTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Element* e = Box(Root(), "inputFieldGamePin", {0, 500}, {800, 150});
        e->AddComponent<Image>();
        field = e->AddComponent<InputField>();
        Element* t = e->AddChild("txtText");
        t->Stretch();
        text = t->AddComponent<Text>();
        field->SetTextComponent(text);
        placeholder = e->AddChild("txtPlaceholder");
        field->SetPlaceholder(placeholder);
        field->OnValueChanged.AddListener([this](const QString& s) { changes.push_back(s); });
    }
    // Goes through a real click instead of setting focus directly, so a field that refuses focus
    // stays unfocused here too.
    void Focus() { engine->Input().Click(engine->ScreenPointOf(field->GetElement())); }
    InputField* field = nullptr;
    Text* text = nullptr;
    Element* placeholder = nullptr;
    std::vector<QString> changes;
};

// Runs each case by typing, by pasting and by setting from code, and expects the same text from
// all three.
TEST_F(InputFieldTest, TypingHonoursTheContentTypeAndTheCharacterLimit) {
    struct Case {
        const char* name;
        InputField::ContentType type;
        int limit;
        QString typed;
        QString expected;
    };
    // A limit of 0 means none. In the name case the hyphen and the apostrophe do not start a new
    // word, the digit is dropped and the space before it stays.
    const Case cases[] = {
        {"pin field of six", InputField::ContentType::Standard, 6, "AB12CD34", "AB12CD"},
        {"alphanumeric drops the rest", InputField::ContentType::Alphanumeric, 6, "a-b c!d1", "abcd1"},
        {"integer with a leading minus only", InputField::ContentType::IntegerNumber, 0, "-12-3x4", "-1234"},
        {"decimal with one point", InputField::ContentType::DecimalNumber, 0, "3.1.4", "3.14"},
        {"names start words with capitals", InputField::ContentType::Name, 0, "ann-marie o'neil 2", "Ann-marie O'neil "},
        {"no line breaks in one line", InputField::ContentType::Standard, 0, QString("a\nb\tc"), "abc"},
        // The limit counts UTF-16 units: an emoji is two and is never split.
        {"emoji fits", InputField::ContentType::Standard, 4, QString::fromUtf8("ab\xF0\x9F\x98\x80"), QString::fromUtf8("ab\xF0\x9F\x98\x80")},
        {"emoji does not fit", InputField::ContentType::Standard, 3, QString::fromUtf8("ab\xF0\x9F\x98\x80"), "ab"},
        {"no limit", InputField::ContentType::Standard, 0, QString(40, QChar('x')), QString(40, QChar('x'))},
        // The limit cuts between characters as a reader sees them, never inside one.
        {"family emoji fits", InputField::ContentType::Standard, 14, QStringLiteral("Hi \U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"),
         QStringLiteral("Hi \U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466")},
        {"family emoji does not fit", InputField::ContentType::Standard, 12,
         QStringLiteral("Hi \U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"), QStringLiteral("Hi ")},
        {"flag is two letters", InputField::ContentType::Standard, 5, QStringLiteral("abc\U0001F1EB\U0001F1EE"), QStringLiteral("abc")},
        {"accent stays with its letter", InputField::ContentType::Standard, 3, QStringLiteral("abe\u0301"), QStringLiteral("ab")},
        {"twenty units of a name", InputField::ContentType::Standard, 20,
         QStringLiteral("Aino Virtanen \U0001F9D1\U0001F3FD\u200D\U0001F680"), QStringLiteral("Aino Virtanen ")},
    };
    // One field serves all cases, so the type, the limit and the text are set anew before each.
    // Clearing without notify keeps the reset out of changes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->SetContentType(c.type);
        field->SetCharacterLimit(c.limit);
        field->SetTextWithoutNotify("");
        Focus();
        ASSERT_TRUE(field->IsFocused());
        // Sends one code point at a time, so joined characters arrive in pieces. With "abe" and an
        // accent at limit 3, the e fits at first; the accent then makes four units, and the whole
        // accented letter must go, leaving "ab". The family emoji takes 11 units after the 3 of
        // "Hi ", so at limit 12 its last piece removes all of it.
        for (char32_t cp : c.typed.toUcs4()) engine->Input().TypeText(QString::fromUcs4(&cp, 1));
        EXPECT_EQ(field->GetText(), c.expected);
        // Pasting the whole text at once gives the same.
        field->SetTextWithoutNotify("");
        // The pasted text travels in the key event itself, so the system clipboard plays no part.
        engine->Input().Key({KeyInput::Key::Paste, c.typed});
        EXPECT_EQ(field->GetText(), c.expected);
        // And so does setting it from code.
        field->SetText(c.typed);
        EXPECT_EQ(field->GetText(), c.expected);
    }
}

// Seven letters are typed but six changes are reported, since the refused G changes nothing. The
// backspace then makes the seventh.
TEST_F(InputFieldTest, EveryChangeIsReportedAndTheSixthCharacterIsSeenAtOnce) {
    field->SetCharacterLimit(6);
    Focus();
    for (QChar c : QStringLiteral("ABCDEFG")) engine->Input().TypeText(QString(c));
    ASSERT_EQ(changes.size(), 6u);
    EXPECT_EQ(changes.back(), "ABCDEF");
    engine->Input().Key(KeyInput::Named(KeyInput::Key::Backspace));
    EXPECT_EQ(field->GetText(), "ABCDE");
    EXPECT_EQ(changes.size(), 7u);
    EXPECT_EQ(text->GetText(), "ABCDE");
    EXPECT_FALSE(placeholder->ActiveSelf());
    // Emptying the text brings the placeholder back although nothing has ended the edit.
    field->SetText("");
    EXPECT_TRUE(placeholder->ActiveSelf());
}

TEST_F(InputFieldTest, BackspaceAndDeleteTakeWholeEmojiAndTheCaretMoves) {
    Focus();
    // The emoji is two UTF-16 units. Left puts the caret between it and the z, and one Backspace
    // must take both units, or half a surrogate pair would remain.
    engine->Input().TypeText(QString::fromUtf8("a\xF0\x9F\x98\x80z"));
    engine->Input().Key(KeyInput::Named(KeyInput::Key::Left));
    engine->Input().Key(KeyInput::Named(KeyInput::Key::Backspace));
    EXPECT_EQ(field->GetText(), "az");
    engine->Input().Key(KeyInput::Named(KeyInput::Key::Home));
    engine->Input().Key(KeyInput::Named(KeyInput::Key::Delete));
    EXPECT_EQ(field->GetText(), "z");
    EXPECT_EQ(field->CaretPosition(), 0);
}

// Enter reports submit, then end, then deselect; Escape and a press elsewhere report the last two.
// The later edits type nothing, so they report the text that is already there.
TEST_F(InputFieldTest, EnterEscapeAndAPressElsewhereEndTheEdit) {
    std::vector<std::string> log;
    field->OnSubmit.AddListener([&](const QString& s) { log.push_back("submit " + s.toStdString()); });
    field->OnEndEdit.AddListener([&](const QString& s) { log.push_back("end " + s.toStdString()); });
    field->OnDeselect.AddListener([&](const QString& s) { log.push_back("deselect " + s.toStdString()); });
    Focus();
    engine->Input().TypeText("Ann");
    engine->Input().Key(KeyInput::Named(KeyInput::Key::Enter));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(engine->Input().TypeText("x")) << "keys without a focused field go nowhere";
    Focus();
    engine->Input().Key(KeyInput::Named(KeyInput::Key::Escape));
    Focus();
    engine->Input().Click(engine->WorldToScreen({0, -1000})); // empty canvas
    EXPECT_EQ(log, (std::vector<std::string>{"submit Ann", "end Ann", "deselect Ann", "end Ann", "deselect Ann", "end Ann",
                                             "deselect Ann"}));
    EXPECT_EQ(field->GetText(), "Ann");
}

TEST_F(InputFieldTest, ANonInteractableFieldCannotBeFocusedOrEdited) {
    field->SetInteractable(false);
    Focus();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(engine->Input().TypeText("1"));
    field->SetInteractable(true);
    Focus();
    engine->Input().TypeText("1");
    // Locking in the middle of an edit ends it: later typing is refused, and the text entered so
    // far stays.
    field->SetInteractable(false); // the host's PIN field locks while focused
    EXPECT_FALSE(engine->Input().TypeText("2"));
    EXPECT_EQ(field->GetText(), "1");
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(InputFieldTest, ACustomValidatorMapsOrRefusesCharacters) {
    // The returned character replaces the typed one, and a null QChar drops it. It is applied to
    // each character of a longer input, so "ab1c" sent in one call becomes "ABC".
    field->onValidateInput = [](const QString&, int, QChar c) -> QChar {
        if (c.isDigit()) return QChar();
        return c.toUpper();
    };
    Focus();
    engine->Input().TypeText("ab1c");
    EXPECT_EQ(field->GetText(), "ABC");
}
