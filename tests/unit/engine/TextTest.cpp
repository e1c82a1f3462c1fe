/*
 * Checks how text is fitted into its box and drawn. Text that is too long is wrapped where
 * allowed, then shrunk towards its minimum size, and only then cut with an ellipsis; the tests
 * read the outcome from the applied size, line count and displayed text. Others check that markup
 * stays literal and that family emoji are rewritten so that they show in colour. The last two
 * render whole images and look at the pixels.
 */
#include "EngineFixture.h"

#include "engine/components/Text.h"
#include "engine/render/Fonts.h"

using namespace engine;

class TextTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Every test here measures or names these faces, so they are registered before any text is
        // made.
        Fonts::RegisterAll();
    }
    // The box is the room the text must fit in, and minSize is as far as it may shrink. The new
    // element stays under the root and is drawn in later renders until it is destroyed or hidden.
    Text* MakeText(Vector2 box, const QString& s, double size, double minSize, bool wrap) {
        Element* e = Box(Root(), "txt", {0, 0}, box);
        auto* t = e->AddComponent<Text>();
        t->SetFontRole(FontRole::Display);
        t->SetText(s);
        t->SetFontSize(size);
        t->SetMinFontSize(minSize);
        t->SetWrap(wrap);
        return t;
    }
};

TEST_F(TextTest, TheDisplayAndEmojiFacesAreRegistered) {
    EXPECT_TRUE(Fonts::HasDisplayFace());
    const QStringList families = Fonts::Families(FontRole::Display);
    EXPECT_EQ(families.back(), "Noto Color Emoji") << "the emoji face comes last in every list";
    EXPECT_EQ(Fonts::Families(FontRole::Body).back(), "Noto Color Emoji");
}

TEST_F(TextTest, TextThatFitsKeepsItsSize) {
    Text* t = MakeText({1000, 300}, "Who is most likely to win?", 72, 52, true);
    EXPECT_DOUBLE_EQ(t->AppliedFontSize(), 72);
    EXPECT_FALSE(t->IsTruncated());
    EXPECT_EQ(t->DisplayedText(), "Who is most likely to win?");
}

TEST_F(TextTest, LongTextWrapsThenShrinksThenEllipsizesButNeverOverflows) {
    struct Case {
        const char* name;
        int words;
        bool shrinks, truncated;
    };
    // The same box and sizes for each row, with only the number of words growing, so that each row
    // stops at a later stage of the fitting.
    const Case cases[] = {{"wraps at full size", 6, false, false},
                          {"shrinks to fit three lines", 14, true, false},
                          {"cut at the minimum", 80, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList words;
        for (int i = 0; i < c.words; ++i) words << QStringLiteral("question");
        // A line takes 1.2 times the font size: 86.4 at 72. The box is three such lines high,
        // 259.2, which would also hold four lines at the minimum size, at 62.4 each.
        const double lineBox = 72 * 1.2;
        Text* t = MakeText({1100, lineBox * 3}, words.join(' '), 72, 52, true);
        EXPECT_EQ(t->AppliedFontSize() < 72, c.shrinks);
        EXPECT_GE(t->AppliedFontSize(), 52);
        EXPECT_EQ(t->IsTruncated(), c.truncated);
        // Whatever the stage, the lines at the size in use must fit the height. The half unit
        // allows for rounding.
        EXPECT_LE(t->LineCount() * t->AppliedFontSize() * 1.2, lineBox * 3 + 0.5);
        if (c.truncated) { EXPECT_TRUE(t->DisplayedText().endsWith(QChar(0x2026))); }
        // Takes the text out of the scene before the next case adds its own.
        t->GetElement()->Destroy();
    }
}

TEST_F(TextTest, OneLineTextShrinksThenEllipsizesToItsWidth) {
    // Wrapping is off, so width is the only limit. Even at 42 the name is wider than 500, so it is
    // shrunk all the way first and then cut at its end.
    Text* t = MakeText({500, 120}, QString::fromUtf8("Maximiliane-Josephine 😎🦄"), 60, 42, false);
    EXPECT_TRUE(t->IsTruncated());
    EXPECT_DOUBLE_EQ(t->AppliedFontSize(), 42);
    EXPECT_EQ(t->LineCount(), 1);
    const QString shown = t->DisplayedText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith("Maxim"));
}

TEST_F(TextTest, RichTextMarkupIsShownAsTyped) {
    Text* t = MakeText({1200, 200}, "<b>Bob</b> & <i>co</i>", 48, 0, true);
    // The result equals the input character for character: tags are neither interpreted nor
    // removed, and the ampersand is not escaped.
    EXPECT_EQ(t->DisplayedText(), "<b>Bob</b> & <i>co</i>");
}

// The colour emoji face draws family sequences as grey signs: they are shown as the family's
// people in colour. Other sequences keep their joiners.
TEST_F(TextTest, FamilyEmojiAreShownInColour) {
    // The joiner asks the font to fuse its neighbours into one sign, and the non-joiner asks it to
    // keep them apart. Each is one UTF-16 unit, so swapping them leaves the text's length
    // unchanged.
    const QString zwj = QStringLiteral(u"\u200D"), zwnj = QStringLiteral(u"\u200C");
    const QString man = QStringLiteral(u"\U0001F468"), woman = QStringLiteral(u"\U0001F469"),
                  girl = QStringLiteral(u"\U0001F467"), boy = QStringLiteral(u"\U0001F466"),
                  adult = QStringLiteral(u"\U0001F9D1"), child = QStringLiteral(u"\U0001F9D2"),
                  tone = QStringLiteral(u"\U0001F3FD"), heart = QStringLiteral(u"\u2764\uFE0F"),
                  laptop = QStringLiteral(u"\U0001F4BB"), family = QStringLiteral(u"\U0001F46A");
    struct Case {
        const char* what;
        QString in;
        // When true, only replacements that keep the length are made. Swapping a joiner qualifies.
        // Spelling out the single family sign does not: its 2 units would become 8, three people
        // of 2 units and two non-joiners, so it is left alone.
        bool sameLength;
        QString out;
    };
    // Joiners are swapped only between the people of a family, with or without skin tones. A heart
    // or a laptop in the chain leaves the joiners as they are.
    const Case cases[] = {
        {"four", "Fam " + man + zwj + woman + zwj + girl + zwj + boy, true, "Fam " + man + zwnj + woman + zwnj + girl + zwnj + boy},
        {"two women and a boy", woman + zwj + woman + zwj + boy, true, woman + zwnj + woman + zwnj + boy},
        {"adults and child", adult + zwj + adult + zwj + child, true, adult + zwnj + adult + zwnj + child},
        {"skin tones", man + tone + zwj + woman + tone + zwj + girl + tone, true, man + tone + zwnj + woman + tone + zwnj + girl + tone},
        {"a couple keeps its heart", woman + zwj + heart + zwj + man, true, woman + zwj + heart + zwj + man},
        {"a technologist", woman + zwj + laptop, true, woman + zwj + laptop},
        {"the family sign while editing", "Zoë " + family, true, "Zoë " + family},
        {"the family sign", "Zoë " + family, false, "Zoë " + man + zwnj + woman + zwnj + girl},
        {"no emoji", "Joonas Virtanen", false, "Joonas Virtanen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fonts::WithColourFamilies(c.in, c.sameLength), c.out);
    }

    // Drawn: the faces' yellow, not the sign's grey.
    Text* t = MakeText({900, 200}, man + zwj + woman + zwj + girl + zwj + boy, 120, 120, false);
    const QImage image = engine->RenderToImage();
    int colourful = 0;
    // Every second pixel in each direction is enough, a quarter of the picture.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c(image.pixel(x, y));
            // Hue 35 to 60 is the yellow range. The limits on saturation and value, both out of
            // 255, shut out grey, which has hardly any saturation, and dark edges.
            if (c.hsvSaturation() > 150 && c.value() > 150 && c.hue() >= 35 && c.hue() <= 60) ++colourful;
        }
    EXPECT_GT(colourful, 200) << qPrintable(t->DisplayedText());
}

// A text lets go of its shaped lines once its picture is made; when the picture must be made
// again (a new colour, hidden and shown), the lines made anew draw the same pixels.
TEST_F(TextTest, ATextDrawnAgainAfterItsLinesWentLooksTheSame) {
    struct Case {
        const char* what;
        Vector2 box;
        QString text;
        double size, minSize;
        bool wrap;
        TextAnchor alignment;
    };
    const Case cases[] = {
        {"wrapped, centred", {700, 400}, "Who would survive longest on a desert island?", 72, 40, true, TextAnchor::MiddleCenter},
        {"shrunk and cut with an ellipsis", {500, 120}, "Who is most likely to forget their own birthday party this year?", 60, 40, true, TextAnchor::UpperLeft},
        {"one line, right", {900, 100}, QStringLiteral(u"Zoë \U0001F469\u200D\U0001F4BB 42"), 64, 64, false, TextAnchor::MiddleRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text* t = MakeText(c.box, c.text, c.size, c.minSize, c.wrap);
        t->SetAlignment(c.alignment);
        t->SetColor(Qt::white);
        // The reference picture, with the layout results beside it. Everything below must come
        // back to exactly these.
        const QImage first = engine->RenderToImage();
        const QString shown = t->DisplayedText();
        const int lines = t->LineCount();
        const bool truncated = t->IsTruncated();

        t->SetColor(Qt::red);
        const QImage red = engine->RenderToImage();
        // Shows that the colour change really led to a new picture, without which the next
        // comparison would prove little.
        EXPECT_NE(red, first);
        t->SetColor(Qt::white);
        EXPECT_EQ(engine->RenderToImage(), first) << "a new colour and back";

        t->GetElement()->SetActive(false);
        // A render without the text in between, so that showing it again is a real change and not
        // two switches within one picture.
        engine->RenderToImage();
        t->GetElement()->SetActive(true);
        EXPECT_EQ(engine->RenderToImage(), first) << "hidden and shown";
        // The layout must come out the same too, not just the pixels: the same cut, line count and
        // wording.
        EXPECT_EQ(t->DisplayedText(), shown);
        EXPECT_EQ(t->LineCount(), lines);
        EXPECT_EQ(t->IsTruncated(), truncated);
        t->GetElement()->SetActive(false); // out of the next case's picture
    }
}
