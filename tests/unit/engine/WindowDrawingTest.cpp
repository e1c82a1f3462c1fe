// The window's own ways of drawing (rings from pictures, ribbons in bands, damage drawn in a few
// parts) against what a screenshot draws.

#include "EngineFixture.h"

#include "engine/components/CanvasGroup.h"
#include "engine/components/Image.h"
#include "engine/components/SoftMask.h"
#include "engine/components/Text.h"
#include "engine/components/Trail.h"
#include "engine/design/Theme.h"
#include "engine/render/EngineWindow.h"
#include "engine/render/RenderMemory.h"
#include "engine/render/ShadowCache.h"
#include "engine/render/Sprite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

using namespace engine;

namespace {

// The screen as the window draws it (`snap`), into an image of the screen's size.
QImage WindowDrawing(Engine& engine) {
    QImage img(Screen::Width(), Screen::Height(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    engine.Render(p, QRectF(img.rect()), nullptr, true);
    p.end();
    return img;
}

// Pixels whose channels differ by more than `tolerance`.
int Differing(const QImage& a, const QImage& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    return n;
}

qint64 Area(const QRegion& r) {
    qint64 a = 0;
    for (const QRect& rect : r) a += qint64(rect.width()) * rect.height();
    return a;
}

} // namespace

class WindowDrawingTest : public EngineTest {
protected:
    // An avatar's ring: a transparent circle with an outline.
    Image* Ring(Vector2 at, double size, QColor color) {
        Element* e = Box(Root(), "ring", at, {size, size});
        auto* img = e->AddComponent<Image>();
        img->SetShape(ImageShape::Circle);
        img->SetColor(QColor(0, 0, 0, 0));
        img->SetOutline(8, color);
        return img;
    }
    // A question card with rounded corners and a soft shadow over a purple screen.
    Element* CardOnScreen(QColor color) {
        Element* bg = Root()->AddChild("bg");
        bg->Stretch();
        bg->AddComponent<Image>()->SetColor(QColor(90, 40, 160));
        Element* card = Box(Root(), "card", {0, -200}, {1100, 1000});
        auto* cardImage = card->AddComponent<Image>();
        cardImage->SetCornerRadius(48);
        cardImage->SetColor(color);
        cardImage->SetShadow(ShadowStyle{{0, -12}, 32, QColor(0, 0, 0, 64)});
        return card;
    }
};

TEST_F(WindowDrawingTest, RingsAndRibbonsLookInTheWindowAsInAScreenshot) {
    Element* bg = Root()->AddChild("bg");
    bg->Stretch();
    bg->AddComponent<Image>()->SetColor(QColor(40, 20, 90));
    for (int i = 0; i < 6; ++i) Ring({-500.0 + i * 200, 600}, 150, Qt::white);
    // A pulsing ring (drawn from a size bucket while it moves), a rounded one, a faded one.
    Image* pulse = Ring({0, 200}, 180, QColor(255, 200, 0));
    Tw().Scale(pulse->GetElement(), 1.2, 0.4).SetLoops(-1, LoopType::Yoyo);
    Element* pill = Box(Root(), "pill", {0, -200}, {500, 160});
    auto* pillImage = pill->AddComponent<Image>();
    pillImage->SetCornerRadius(40);
    pillImage->SetColor(QColor(0, 0, 0, 0));
    pillImage->SetOutline(10, QColor(0, 200, 255));
    Image* faded = Ring({-300, -600}, 150, Qt::white);
    faded->SetColor(QColor(255, 255, 255, 0));
    faded->GetElement()->AddComponent<CanvasGroup>()->SetAlpha(0.5);
    // A voter with a trail in mid-flight.
    Element* voter = Box(Root(), "voter", {-500, 1100}, {90, 90});
    voter->AddComponent<Image>()->SetShape(ImageShape::Circle);
    auto* trail = voter->AddComponent<Trail>();
    trail->SetTime(0.4);
    trail->SetWidthMultiplier(70);
    trail->SetGradient(ColorGradient::Fade(QColor(255, 90, 120), 1, 0));
    Tw().Path(voter, {{-500, 1100}, {0, 700}, {500, 1100}}, 0.8);

    for (double t : {0.1, 0.35, 0.6}) {
        SCOPED_TRACE(t);
        engine->Advance(t - engine->Clock().Time());
        ASSERT_GT(trail->PointCount(), 4u);
        const QImage shot = engine->RenderToImage();
        const QImage window = WindowDrawing(*engine);
        // The same picture but for antialiased edges (rings copied at whole pixels, the pulsing
        // one stretched from a nearby size, the ribbon's colour in steps): no ring or ribbon
        // missing, misplaced or of another colour (one ring alone is some 3700 pixels).
        EXPECT_LT(Differing(shot, window, 40), 2000);
        EXPECT_LT(Differing(shot, window, 8), 8000);
    }
}

TEST_F(WindowDrawingTest, ATurnedCardsShadowLooksInTheWindowAsInAScreenshot) {
    Element* bg = Root()->AddChild("bg");
    bg->Stretch();
    bg->AddComponent<Image>()->SetColor(QColor(90, 40, 160));
    // Cards of the sizes the game swings in, see-through as the game's are, at a few angles.
    struct Case {
        Vector2 size;
        double radius, degrees;
    };
    for (const Case& c : {Case{{1000, 1500}, 56, -15}, Case{{1000, 700}, 56, 4}, Case{{400, 300}, 150, 33},
                          Case{{600, 120}, 0, 90}}) {
        SCOPED_TRACE(c.degrees);
        Element* card = Box(Root(), "card", {0, 0}, c.size);
        auto* image = card->AddComponent<Image>();
        image->SetCornerRadius(c.radius);
        image->SetColor(QColor(255, 255, 255, 245));
        image->SetShadow(ShadowStyle{{0, -12}, 32, QColor(0, 0, 0, 64)});
        card->SetRotationZ(c.degrees);
        engine->Tick(1.0 / 60);
        const QImage shot = engine->RenderToImage();
        const QImage window = WindowDrawing(*engine);
        EXPECT_LT(Differing(shot, window, 24), 40);
        EXPECT_LT(Differing(shot, window, 3), 1000);
        card->Destroy();
        engine->Tick(1.0 / 60);
    }
}

// The window's resting shadows are filtered up from the blur's coarse picture instead of
// scaled smoothly: the same picture within a couple of levels, of the same size and place, with
// the same straight middle kept once.
TEST(ShadowCacheTest, TheWindowsFilteredShadowIsTheSmoothOneWithinAFewLevels) {
    struct Case {
        QSizeF size;
        double radius, blur;
        QColor color;
    };
    for (const Case& c : {Case{{1145, 1168}, 48, 32, QColor(0, 0, 0, 64)}, Case{{1145, 297}, 48, 32, QColor(0, 0, 0, 64)},
                          Case{{376, 376}, 188, 32, QColor(0, 0, 0, 64)}, Case{{887, 222}, 111, 25, QColor(20, 0, 60, 160)},
                          Case{{60, 40}, 8, 12, QColor(0, 0, 0, 255)}, Case{{3, 2}, 0, 4, QColor(0, 0, 0, 64)}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        const StretchedImage smooth = ShadowCache::Get(c.size, c.radius, c.blur, c.color);
        const StretchedImage filtered = ShadowCache::GetFiltered(c.size, c.radius, c.blur, c.color);
        ASSERT_EQ(filtered.full, smooth.full);
        const QImage a = smooth.Expand(), b = filtered.Expand();
        ASSERT_EQ(b.size(), a.size());
        int worst = 0;
        qint64 differences = 0, inkA = 0, inkB = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                for (const int d : {qAlpha(p) - qAlpha(q), qRed(p) - qRed(q), qBlue(p) - qBlue(q)})
                    worst = std::max(worst, std::abs(d));
                differences += std::abs(qAlpha(p) - qAlpha(q));
                inkA += qAlpha(p);
                inkB += qAlpha(q);
            }
        // A picture some pixels off, or blurred by another radius, differs by far more.
        EXPECT_LE(worst, 3);
        EXPECT_LT(double(differences) / double(a.width() * a.height()), 1.0);
        // The outermost pixels are filtered differently: a level each.
        EXPECT_NEAR(double(inkB), double(inkA), 0.01 * double(inkA) + 2 * (a.width() + a.height()));
        // Compact as the smooth one is: a card's shadow is mostly its straight middle.
        EXPECT_LE(filtered.compact.width(), smooth.compact.width() + 8);
        EXPECT_LE(filtered.compact.height(), smooth.compact.height() + 8);
    }
}

TEST_F(WindowDrawingTest, ACardsShadowAtRestLooksInTheWindowAsInAScreenshot) {
    Element* bg = Root()->AddChild("bg");
    bg->Stretch();
    bg->AddComponent<Image>()->SetColor(QColor(90, 40, 160));
    struct Case {
        Vector2 size;
        ImageShape shape;
        double radius;
    };
    for (const Case& c : {Case{{1156, 1180}, ImageShape::RoundedRect, 48}, Case{{1156, 300}, ImageShape::RoundedRect, 48},
                          Case{{380, 380}, ImageShape::Circle, 0}, Case{{900, 120}, ImageShape::Pill, 0}}) {
        SCOPED_TRACE(c.size.y);
        Element* card = Box(Root(), "card", {0, 0}, c.size);
        auto* image = card->AddComponent<Image>();
        image->SetShape(c.shape);
        if (c.shape == ImageShape::RoundedRect) image->SetCornerRadius(c.radius);
        image->SetColor(QColor(255, 255, 255, 245));
        image->SetShadow(ShadowStyle{{0, -12}, 32, QColor(0, 0, 0, 64)});
        engine->Tick(1.0 / 60);
        const QImage shot = engine->RenderToImage();
        const QImage window = WindowDrawing(*engine);
        EXPECT_EQ(Differing(shot, window, 2), 0);
        // The shadow is there and in its place: without it the two differ all round the card.
        image->SetShadow(std::nullopt);
        engine->Tick(1.0 / 60);
        EXPECT_GT(Differing(shot, WindowDrawing(*engine), 2), 1000);
        card->Destroy();
        engine->Tick(1.0 / 60);
    }
}

// A card swinging in with its contents: the window turns one picture of the card and what it
// holds, drawn unturned, kept while only the card turns and drawn again when anything in it
// changes.
TEST_F(WindowDrawingTest, ATurningCardWithContentsLooksInTheWindowAsInAScreenshot) {
    Element* card = CardOnScreen(QColor(255, 255, 255, 245));
    auto* title = Box(card, "title", {0, 380}, {900, 120})->AddComponent<Text>();
    title->SetText(QStringLiteral("Who is most likely to"));
    title->SetFontSize(64);
    title->SetColor(QColor(30, 20, 60));
    std::vector<Image*> tiles;
    for (int i = 0; i < 8; ++i) {
        Element* tile = Box(card, "tile", {-390.0 + (i % 4) * 260, 100.0 - (i / 4) * 300}, {180, 180});
        auto* disc = tile->AddComponent<Image>();
        disc->SetShape(ImageShape::Circle);
        disc->SetColor(design::Bar(i));
        disc->SetOutline(8, Qt::white);
        tiles.push_back(disc);
    }
    // Out of the card's own rect: the picture reaches as far as its contents draw.
    Element* badge = Box(card, "badge", {560, 520}, {160, 160});
    badge->AddComponent<Image>()->SetShape(ImageShape::Circle);
    card->SetRotationZ(15);
    Tw().Rotate(card, 0, 0.5);

    auto compare = [&](const char* what) {
        SCOPED_TRACE(what);
        const QImage shot = engine->RenderToImage();
        const QImage window = WindowDrawing(*engine);
        // Edges filtered once more than a screenshot's (some 1500 pixels by more than 48); a
        // stale picture, with the old title or a tile of the old colour, differs in 15000 or more.
        EXPECT_LT(Differing(shot, window, 48), 4000);
        EXPECT_LT(Differing(shot, window, 12), 20000);
    };
    engine->Tick(1.0 / 60);
    compare("first frame");
    ASSERT_TRUE(card->TurnedPicture());
    const std::uint64_t drawnAt = card->TurnedPicture()->frame;
    for (int frame = 0; frame < 6; ++frame) {
        engine->Tick(1.0 / 60);
        compare("turning");
    }
    EXPECT_EQ(card->TurnedPicture()->frame, drawnAt) << "only the card turned: the same picture";

    // Anything inside changing is drawn at once.
    title->SetText(QStringLiteral("Who would win a dance-off"));
    engine->Tick(1.0 / 60);
    compare("a text changed");
    tiles[2]->SetColor(Qt::black);
    engine->Tick(1.0 / 60);
    compare("a colour changed");
    tiles[5]->GetElement()->SetAnchoredPosition({0, -420});
    engine->Tick(1.0 / 60);
    compare("a tile moved");
    tiles[6]->GetElement()->Destroy();
    engine->Tick(1.0 / 60);
    compare("a tile gone");
    EXPECT_GT(card->TurnedPicture()->frame, drawnAt);

    // At rest it is drawn as ever, and the picture is let go; so it is when hidden.
    engine->Advance(0.5);
    compare("at rest");
    EXPECT_FALSE(card->TurnedPicture());
    card->SetRotationZ(5);
    engine->Tick(1.0 / 60);
    WindowDrawing(*engine);
    ASSERT_TRUE(card->TurnedPicture());
    card->SetActive(false);
    EXPECT_FALSE(card->TurnedPicture());
}

// The picture a turned card is drawn from is kept in packed tiles: the card's flat interior
// holds a fraction of its pixels, a photo's tiles are kept as they are, and the rows meet
// where the picture's bands meet as they would in one picture.
TEST_F(WindowDrawingTest, ATurnedCardsPictureHoldsItsFlatPartsPackedAndLooksAsOnePicture) {
    Element* card = CardOnScreen(Qt::white);
    // Stripes across the rows every few pixels: a band drawn a row off, a band's rows filtered
    // against the wrong neighbour or a band left out shows along every stripe.
    Element* stripes = Box(card, "stripes", {-250, 0}, {300, 800});
    auto* stripesImage = stripes->AddComponent<Image>();
    QImage striped(300, 800, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < striped.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(striped.scanLine(y)), striped.width(), y % 10 < 5 ? qRgb(20, 20, 60) : qRgb(250, 200, 40));
    stripesImage->SetSprite(Sprite::FromImage(striped));
    // A photo: no two pixels of a row alike, so nothing of it packs.
    Element* photo = Box(card, "photo", {250, 0}, {320, 320});
    QImage shot(320, 320, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) shot.setPixel(x, y, qRgb(x * 255 / 319, y * 255 / 319, (x + y) * 255 / 638));
    photo->AddComponent<Image>()->SetSprite(Sprite::FromImage(shot));
    card->SetRotationZ(12);
    engine->Tick(1.0 / 60);

    const QImage screenshot = engine->RenderToImage();
    const QImage window = WindowDrawing(*engine);
    ASSERT_TRUE(card->TurnedPicture());
    // Edges filtered once more than a screenshot's, a few levels apart. A band a row off
    // differs along each of the 160 stripes' edges (some 80000 pixels by more than 48); bands
    // filtered without their neighbours' rows differ along the seams (some 170).
    EXPECT_LT(Differing(screenshot, window, 48), 60);
    EXPECT_LT(Differing(screenshot, window, 12), 4000);
    // The whole picture would hold the card and its shadow's margins at 4 bytes a pixel.
    const qsizetype whole = qsizetype(1100 + 2 * 40) * (1000 + 2 * 40) * 4;
    const qsizetype photoBytes = qsizetype(320) * 320 * 4;
    EXPECT_GT(card->TurnedPicture()->bytes, photoBytes) << "the photo's tiles are kept as they are";
    EXPECT_LT(card->TurnedPicture()->bytes, photoBytes + whole / 5);
}

TEST_F(WindowDrawingTest, AGrowingCardsShadowLooksInTheWindowAsInAScreenshot) {
    Element* bg = Root()->AddChild("bg");
    bg->Stretch();
    bg->AddComponent<Image>()->SetColor(QColor(90, 40, 160));
    Element* card = Box(Root(), "card", {0, 0}, {1000, 600});
    auto* image = card->AddComponent<Image>();
    image->SetCornerRadius(56);
    image->SetColor(QColor(255, 255, 255, 245));
    image->SetShadow(ShadowStyle{{0, -12}, 32, QColor(0, 0, 0, 64)});
    Tw().SizeDelta(card, Vector2{1000, 1800}, 0.5).SetEase(Ease::Linear);
    for (int frame = 1; frame <= 24; ++frame) {
        engine->Tick(1.0 / 60);
        if (frame % 4 != 0) continue;
        SCOPED_TRACE(frame);
        const QImage shot = engine->RenderToImage();
        const QImage window = WindowDrawing(*engine);
        EXPECT_LT(Differing(shot, window, 12), 40);
        EXPECT_LT(Differing(shot, window, 3), 3000);
    }
}

TEST_F(WindowDrawingTest, TheWindowStrokesEachRingLookOncePerSize) {
    const int before = Image::OutlinePicturesMade();
    // A size no other test draws: the pictures are shared by the whole process.
    for (int i = 0; i < 12; ++i) Ring({-550.0 + (i % 6) * 220, i < 6 ? 400.0 : 0.0}, 163, Qt::white);
    Image* own = Ring({0, -400}, 163, QColor(255, 200, 0));
    engine->Tick(1.0 / 60);
    WindowDrawing(*engine);
    WindowDrawing(*engine);
    EXPECT_EQ(Image::OutlinePicturesMade() - before, 2) << "a dozen white rings and one yellow";
    // Another colour is another picture; screenshots stroke rings directly and make none.
    own->SetOutline(8, QColor(0, 255, 0));
    engine->Tick(1.0 / 60);
    engine->RenderToImage();
    EXPECT_EQ(Image::OutlinePicturesMade() - before, 2);
    WindowDrawing(*engine);
    EXPECT_EQ(Image::OutlinePicturesMade() - before, 3);
}

// The window's frame is drawn on a pool thread; every text's picture is made before, on the
// GUI thread, so the drawing thread never loads fonts (Qt keeps a set of font engines and
// glyphs per thread). Also when only part of the screen is repainted, and inside a soft mask.
TEST_F(WindowDrawingTest, TheWindowMakesEveryTextPictureOnTheGuiThread) {
    std::vector<Text*> texts;
    for (int i = 0; i < 6; ++i) {
        auto* t = Box(Root(), "caption", {0, i * 300.0 - 800}, {900, 160})->AddComponent<Text>();
        t->SetText(QStringLiteral("Who is most likely %1").arg(i));
        t->SetFontSize(60);
        texts.push_back(t);
    }
    Element* card = Box(Root(), "card", {0, 1000}, {1000, 300});
    card->AddComponent<Image>()->SetShape(ImageShape::RoundedRect);
    card->AddComponent<SoftMask>();
    auto* masked = Box(card, "masked", {0, 0}, {900, 160})->AddComponent<Text>();
    masked->SetText(QStringLiteral("In a soft mask"));
    masked->SetFontSize(60);
    engine->Tick(1.0 / 60);
    EngineWindow window(*engine);
    window.resize(416, 900);
    const int made = Text::PicturesMade(), elsewhere = Text::PicturesMadeOffTheGuiThread();
    auto paintUntil = [&](int pictures) {
        QElapsedTimer t;
        t.start();
        while (Text::PicturesMade() - made < pictures && t.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    };
    window.show();
    paintUntil(7);
    ASSERT_GE(Text::PicturesMade() - made, 7) << "the window painted its texts";
    // One text changes: only its part of the screen is repainted; then the masked one.
    texts[2]->SetText(QStringLiteral("Who is least likely"));
    engine->Tick(1.0 / 60);
    paintUntil(8);
    masked->SetText(QStringLiteral("Still in a soft mask"));
    engine->Tick(1.0 / 60);
    paintUntil(9);
    EXPECT_GE(Text::PicturesMade() - made, 9);
    EXPECT_EQ(Text::PicturesMadeOffTheGuiThread(), elsewhere);
}

// A window a little smaller than the phone (the largest that fits a desktop screen) draws the
// screen at 0.99. A text at rest is made at that scale and copied whole-pixel, not made at
// 1.0 and filtered down through a whole copy of its picture; one that grows keeps its picture
// while the growth stays within a step.
TEST_F(WindowDrawingTest, TextsAtRestInAWindowSmallerThanThePhoneAreMadeAtItsScale) {
    Element* bg = Root()->AddChild("bg");
    bg->Stretch();
    bg->AddComponent<Image>()->SetColor(QColor(90, 40, 160));
    for (int i = 0; i < 4; ++i) {
        auto* t = Box(Root(), "caption", {0, i * 300.0 - 800}, {1000, 200})->AddComponent<Text>();
        t->SetText(QStringLiteral("Who would survive a zombie film the longest %1").arg(i));
        t->SetFontSize(64);
        t->SetColor(Qt::white);
    }
    Element* growing = Box(Root(), "growing", {0, 700}, {900, 160});
    auto* grown = growing->AddComponent<Text>();
    grown->SetText(QStringLiteral("3 points"));
    grown->SetFontSize(80);
    grown->SetColor(Qt::white);
    engine->Tick(1.0 / 60);

    const double k = 2751.0 / Screen::Height();
    const QSize size(int(std::lround(Screen::Width() * k)), 2751);
    auto draw = [&](bool snap) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        engine->Render(p, QRectF(img.rect()), nullptr, snap);
        return img;
    };
    const QImage shot = draw(false);
    RenderMemory::Trim();
    const QImage window = draw(true);
    EXPECT_EQ(RenderMemory::Held().unpacked, 0) << "no text was made whole to be filtered";
    // Glyph edges differ by the half pixel a copy moves a text to land on whole pixels.
    EXPECT_LT(Differing(shot, window, 200), 100);
    EXPECT_LT(Differing(shot, window, 128), 3000);

    const int made = Text::PicturesMade();
    for (double scale : {1.02, 1.05, 1.08}) {
        growing->SetScale(scale);
        engine->Tick(1.0 / 60);
        draw(true);
    }
    EXPECT_EQ(Text::PicturesMade() - made, 1) << "one picture for the growth within a step";
    growing->SetScale(1);
    engine->Tick(1.0 / 60);
    RenderMemory::Trim();
    EXPECT_EQ(Differing(draw(true), window, 0), 0) << "back at rest, drawn as before";
    EXPECT_EQ(RenderMemory::Held().unpacked, 0);
}

TEST(PaintPartsTest, NearbyRectanglesAreDrawnAsOneAndFarOnesApart) {
    struct Case {
        const char* name;
        QRegion region;
        size_t parts;
    };
    QRegion row; // a row of avatars, a little apart
    for (int i = 0; i < 6; ++i) row += QRect(100 + i * 210, 1300, 120, 120);
    QRegion corners = QRegion(0, 0, 200, 200) + QRegion(1084, 2578, 200, 200);
    QRegion strips; // thin strips along the edges of a moving card, and its inside
    strips += QRect(100, 500, 1000, 3);
    strips += QRect(100, 503, 1000, 700);
    strips += QRect(100, 1203, 400, 4);
    const std::vector<Case> cases = {
        {"nothing", QRegion(), 0},
        {"one rectangle", QRegion(10, 10, 300, 300), 1},
        {"a row of avatars", row, 1},
        {"two far corners", corners, 2},
        {"the strips of a moving card", strips, 1},
        {"a row of avatars and a far corner", row + QRegion(1084, 2578, 200, 200), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRect> parts = EngineWindow::PaintParts(c.region);
        EXPECT_EQ(parts.size(), c.parts);
        // Every damaged pixel is in a part, and the parts add at most the slack per merge.
        QRegion covered;
        for (const QRect& r : parts) covered += r;
        EXPECT_TRUE((c.region - covered).isEmpty());
        qint64 drawn = 0;
        for (const QRect& r : parts) drawn += qint64(r.width()) * r.height();
        const qint64 merges = qint64(c.region.rectCount()) - qint64(parts.size());
        EXPECT_LE(drawn, Area(c.region) + merges * EngineWindow::PART_SLACK);
    }
}
