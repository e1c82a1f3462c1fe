#include "EngineFixture.h"

#include "engine/components/Text.h"
#include "engine/render/Fonts.h"

using namespace engine;

class TextTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Fonts::RegisterAll();
    }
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
    const Case cases[] = {{"wraps at full size", 6, false, false},
                          {"shrinks to fit three lines", 14, true, false},
                          {"cut at the minimum", 80, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList words;
        for (int i = 0; i < c.words; ++i) words << QStringLiteral("question");
        const double lineBox = 72 * 1.2;
        Text* t = MakeText({1100, lineBox * 3}, words.join(' '), 72, 52, true);
        EXPECT_EQ(t->AppliedFontSize() < 72, c.shrinks);
        EXPECT_GE(t->AppliedFontSize(), 52);
        EXPECT_EQ(t->IsTruncated(), c.truncated);
        EXPECT_LE(t->LineCount() * t->AppliedFontSize() * 1.2, lineBox * 3 + 0.5);
        if (c.truncated) EXPECT_TRUE(t->DisplayedText().endsWith(QChar(0x2026)));
        t->GetElement()->Destroy();
    }
}

TEST_F(TextTest, OneLineTextShrinksThenEllipsizesToItsWidth) {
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
    EXPECT_EQ(t->DisplayedText(), "<b>Bob</b> & <i>co</i>");
}
