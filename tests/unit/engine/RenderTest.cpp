/*
 * Renders small scenes and pictures into images and checks what ends up in the pixels. Where a
 * shape, a mask or the drawing order is in question, a few points are sampled through PixelAt and
 * compared within a tolerance by Near; where a shortcut must match the full drawing, two whole
 * images are compared for exact equality. World positions go through WorldToScreen first, because
 * world y grows upwards and image y downwards. Sprite parsing is judged by differences in a
 * running count, so a baseline is read just before the step under test. The last test checks the
 * window's geometry without drawing.
 */
#include "EngineFixture.h"

#include "engine/components/Image.h"
#include "engine/components/RectMask.h"
#include "engine/components/SoftMask.h"
#include "engine/components/Text.h"
#include "engine/render/EngineWindow.h"
#include "engine/render/Fonts.h"
#include "engine/render/ImageBlit.h"
#include "engine/render/Sprite.h"

#include <cmath>
#include <thread>
#include <QFile>
#include <QTemporaryDir>

using namespace engine;

namespace {
// Rounds to the nearest pixel, since WorldToScreen gives fractional positions. The point must lie
// inside the image: QImage gives an invalid colour outside it.
QColor PixelAt(const QImage& img, QPointF p) { return img.pixelColor(p.toPoint()); }
// Compares red, green and blue separately and ignores alpha, so a transparent pixel can pass for
// an opaque one. With the default tolerance, 0x2A matches 0x27 to 0x2D.
bool Near(QColor a, QColor b, int tol = 3) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol && std::abs(a.blue() - b.blue()) <= tol;
}
} // namespace

TEST_F(EngineTest, TheScreenRendersAtItsVirtualSizeWithTheCameraBackgroundOutsideTheViewport) {
    Element* bg = Root()->AddChild("bg");
    bg->Stretch();
    bg->AddComponent<Image>()->SetColor(QColor(0x2A, 0x1B, 0x5C));
    QImage img = engine->RenderToImage();
    EXPECT_EQ(img.size(), QSize(1284, 2778));
    EXPECT_TRUE(Near(PixelAt(img, {642, 10}), QColor(0x2A, 0x1B, 0x5C)));

    // The safe-area fitting shrinks the viewport: the rest is black and the canvas still
    // spans the viewport's full height.
    engine->MainCamera().SetViewport(Rect(0, 0, 1, 1 - 100.0 / 2778));
    // The viewport now covers 2678 of the 2778 rows, measured from the bottom, so the black band
    // is the top 100 rows: row 50 lies in it and row 150 below it.
    img = engine->RenderToImage();
    EXPECT_TRUE(Near(PixelAt(img, {642, 50}), Qt::black));
    EXPECT_TRUE(Near(PixelAt(img, {642, 150}), QColor(0x2A, 0x1B, 0x5C)));
    // Still 2778 although the viewport is only 2678 pixels high: the canvas is scaled to fit, not
    // cut, so layouts keep their height in canvas units.
    EXPECT_NEAR(engine->CanvasSize().y, 2778, 1e-9);
}

TEST_F(EngineTest, ChildrenDrawOverParentsInSiblingOrderAndCirclesStayRound) {
    // In x, a covers -200 to 200 and b covers -100 to 300, so they overlap from -100 to 200. The
    // circle c covers -190 to -110, clear of b.
    Element* a = Box(Root(), "a", {0, 0}, {400, 400});
    a->AddComponent<Image>()->SetColor(Qt::red);
    Element* b = Box(Root(), "b", {100, 0}, {400, 400});
    b->AddComponent<Image>()->SetColor(Qt::blue);
    Element* c = Box(a, "c", {-150, 0}, {80, 80}); // a's child: drawn with a, before b
    auto* circle = c->AddComponent<Image>();
    circle->SetColor(Qt::green);
    circle->SetShape(ImageShape::Circle);
    const QImage img = engine->RenderToImage();
    EXPECT_TRUE(Near(PixelAt(img, engine->WorldToScreen({150, 0})), Qt::blue));
    EXPECT_TRUE(Near(PixelAt(img, engine->WorldToScreen({-50, 0})), Qt::blue)) << "b over a";
    // At x = -105 the point is 5 units left of b's edge and still within a. Its y of 150 keeps it
    // away from the circle.
    EXPECT_TRUE(Near(PixelAt(img, engine->WorldToScreen({-105, 150})), Qt::red));
    EXPECT_TRUE(Near(PixelAt(img, engine->WorldToScreen({-150, 0})), Qt::green));
    // 36 units along both axes is about 50.9 from the circle's centre: past its radius of 40, yet
    // inside its 80-unit box. A shape drawn as a square would be green here.
    EXPECT_TRUE(Near(PixelAt(img, engine->WorldToScreen({-150 + 36, 36})), Qt::red)) << "outside the circle";
}

TEST_F(EngineTest, ASoftMaskCutsItsChildrenOnlyWhileSwitchedOn) {
    Element* hand = Box(Root(), "hand", {0, 0}, {300, 300});
    auto* shape = hand->AddComponent<Image>();
    shape->SetShape(ImageShape::Circle);
    shape->SetColor(QColor(255, 255, 255));
    auto* mask = hand->AddComponent<SoftMask>();
    // Without its own white graphic, the circle leaves nothing but its cut on the screen, so the
    // pixels show either the red child or the background.
    mask->SetShowMaskGraphic(false);
    Element* inside = Box(hand, "inside", {0, 0}, {600, 600});
    inside->AddComponent<Image>()->SetColor(Qt::red);
    // The distance from the centre is about 198, beyond the circle's radius of 150. The 600-unit
    // child covers this point, so only the mask can keep red away from it.
    const QPointF corner = engine->WorldToScreen({140, 140}); // in the square, outside the circle
    const QPointF centre = engine->WorldToScreen({0, 0});
    QImage img = engine->RenderToImage();
    EXPECT_TRUE(Near(PixelAt(img, centre), Qt::red));
    EXPECT_TRUE(Near(PixelAt(img, corner), Qt::black));
    mask->SetEnabled(false);
    img = engine->RenderToImage();
    EXPECT_TRUE(Near(PixelAt(img, corner), Qt::red));
}

TEST_F(EngineTest, SvgSpritesRenderAndAreCachedPerSize) {
    const Sprite s = Sprite::FromSvgData(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="24" height="24" fill="#FF5A7A"/></svg>)", "test");
    ASSERT_FALSE(s.IsNull());
    const PackedImage a = s.Rasterize({64, 64});
    const PackedImage b = s.Rasterize({64, 64});
    // Compares keys, not pixels: rasterizing the art twice would give equal pixels as well and
    // prove nothing about the cache.
    EXPECT_EQ(a.cacheKey(), b.cacheKey()) << "the same size is drawn once";
    EXPECT_TRUE(Near(a.Unpack().pixelColor(32, 32), QColor(0xFF, 0x5A, 0x7A)));
    // The art is square, but the raster takes the requested size and does not keep the
    // proportions.
    EXPECT_EQ(s.Rasterize({128, 32}).size(), QSize(128, 32));
    EXPECT_TRUE(Sprite::Load("no/such/sprite").IsNull());
    EXPECT_FALSE(Sprite::Load("ui/avatar-placeholder").IsNull());
}

// A file is parsed when its art is first needed, once, also when two threads ask at once; one
// that does not read is null from then on, drawing nothing.
TEST_F(EngineTest, ASpritesFileIsParsedWhenFirstNeededAndOnce) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.svg"), bad = dir.filePath("bad.svg");
    struct File {
        QString path;
        QByteArray text;
    };
    for (const File& f : {File{good, R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 20"><rect width="30" height="20" fill="#fff"/></svg>)"},
                          File{bad, "not an SVG"}}) {
        // The file object goes out of scope at the end of each pass, which flushes and closes it,
        // so both files are complete before a sprite reads them.
        QFile out(f.path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.text);
    }
    int before = Sprite::ParseCount();
    // Two sprites are made from the same path, so that the two threads below use separate objects
    // backed by one file.
    const Sprite a = Sprite::FromSvgFile(good), b = Sprite::FromSvgFile(good), broken = Sprite::FromSvgFile(bad);
    EXPECT_EQ(Sprite::ParseCount() - before, 0);
    EXPECT_EQ(a, b);
    QSizeF sizes[2];
    // Each thread writes its own array element, and the join comes before either is read, so the
    // test adds no data race of its own to the one it provokes inside the sprites.
    std::thread other([&] { sizes[1] = b.NaturalSize(); });
    sizes[0] = a.NaturalSize();
    other.join();
    EXPECT_EQ(sizes[0], QSizeF(30, 20));
    EXPECT_EQ(sizes[1], QSizeF(30, 20));
    EXPECT_EQ(a.Rasterize({30, 20}).size(), QSize(30, 20));
    // One parse covers both threads' size requests and the raster after them.
    EXPECT_EQ(Sprite::ParseCount() - before, 1);
    before = Sprite::ParseCount();
    // Six questions in two rounds cost a single parse: the failure is remembered, and the file is
    // not tried again on each call.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(broken.IsNull());
        EXPECT_TRUE(broken.NaturalSize().isEmpty());
        EXPECT_TRUE(broken.Rasterize({30, 20}).isNull());
    }
    EXPECT_EQ(Sprite::ParseCount() - before, 1);
}

TEST_F(EngineTest, EachAssetIsParsedOnceHoweverManyElementsShowItAndRastersStayWithinTheirBudget) {
    const int before = Sprite::ParseCount();
    std::vector<Element*> avatars;
    for (int i = 0; i < 40; ++i) {
        // Eight to a row at a spacing of 150, with x running from -525 to 525. The boxes are 140
        // wide, so neighbours stay 10 apart.
        Element* e = Box(Root(), "avatar", {double(i % 8) * 150 - 525, double(i / 8) * 150}, {140, 140});
        auto* img = e->AddComponent<Image>();
        img->SetSprite(Sprite::Load("ui/avatar-placeholder"));
        img->SetShape(ImageShape::Circle);
        avatars.push_back(e);
    }
    EXPECT_EQ(Sprite::ParseCount() - before, 0) << "parsed when first drawn";
    EXPECT_EQ(avatars[0]->GetComponent<Image>()->GetSprite(), avatars[39]->GetComponent<Image>()->GetSprite());
    const QImage first = engine->RenderToImage();
    EXPECT_EQ(Sprite::ParseCount() - before, 1) << "one file, one parse";
    EXPECT_EQ(engine->RenderToImage(), first) << "drawn the same from the cache";

    // A sprite scaled through many sizes keeps the cache within its budget.
    const Sprite big = Sprite::FromSvgData(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="#fff"/></svg>)", "big");
    // 58 sizes, from 900 to 1299. The limit below allows one raster of the largest size on top of
    // the budget: 1300 × 1300 pixels at 4 bytes, or 6,760,000 bytes.
    for (int s = 900; s < 1300; s += 7) big.Rasterize({s, s});
    EXPECT_LE(Sprite::CachedBytes(), Sprite::CACHE_BUDGET + 1300 * 1300 * 4);

    // Once nothing holds it, the file's parse goes; loading it again parses it again.
    for (Element* e : avatars) e->Destroy();
    // The parse lives as long as something holds the sprite, so the elements must be gone before
    // the next load. A frame is run after Destroy for that.
    engine->Tick(1.0 / 60);
    const int held = Sprite::ParseCount();
    // IsNull is what brings on the parse here; Load by itself leaves the count alone, as the check
    // before the first drawing shows.
    EXPECT_FALSE(Sprite::Load("ui/avatar-placeholder").IsNull());
    EXPECT_EQ(Sprite::ParseCount() - held, 1);
}

// The background's picture is drawn as one column copied across; it must be the very picture
// the full drawing gives, or every screenshot would change.
TEST(GradientPictureTest, TheColumnCopyGivesTheSamePixelsAsDrawingTheWholeArea) {
    struct Case {
        QSize size;
        QColor top, bottom;
    };
    // Besides two screen sizes, these cover the edges: fewer rows than columns, a single row, and
    // translucent ends, where premultiplied rounding could differ between the two ways of drawing.
    const Case cases[] = {
        {{1284, 2778}, QColor(0x2B, 0x0F, 0x5C), QColor(0x7A, 0x3C, 0xF0)},
        {{1080, 1920}, QColor(0x2B, 0x0F, 0x5C), QColor(0x7A, 0x3C, 0xF0)},
        {{37, 5}, QColor(255, 0, 0, 0), QColor(20, 40, 60)},            // transparent to opaque
        {{3, 611}, QColor(10, 200, 30, 128), QColor(250, 250, 250, 64)}, // translucent both ends
        {{2, 1}, Qt::white, Qt::black},
    };
    for (const Case& c : cases) {
        const QImage fast = Image::GradientPicture(c.size, c.top, c.bottom, ImageShape::Rect, 0, true);
        const QImage full = Image::GradientPicture(c.size, c.top, c.bottom, ImageShape::Rect, 0, false);
        ASSERT_EQ(fast.size(), c.size);
        EXPECT_EQ(fast, full) << c.size.width() << "x" << c.size.height();
    }
    // Other shapes are drawn whole.
    const QImage round = Image::GradientPicture({40, 40}, Qt::white, Qt::black, ImageShape::Circle, 0, true);
    // The corner of a circle's box must stay fully transparent. Copying one column across would
    // have put the first row's colour there.
    EXPECT_EQ(round.pixel(0, 0), 0u);
}

// The window draws an opaque background from its gradient's column; what it puts on the
// screen must be what copying the whole picture puts there.
TEST(GradientPictureTest, TheWindowsColumnStretchDrawsWhatTheWholePictureDraws) {
    struct Case {
        double dpr;
        QSize device;   // the painted image, in device pixels
        QRectF target;  // where the picture goes, in painter (logical) units
        QRect clip;     // a partial repaint, in logical units; empty: none
    };
    // A ratio that is not a whole number makes the logical target fractional: 1284 / 3.0867 is
    // about 415.98 units.
    const double phone = 3.0867;
    const Case cases[] = {
        {1, {1284, 2778}, QRectF(0, 0, 1284, 2778), {}},
        {1, {300, 500}, QRectF(10.4, 20.6, 280, 460), QRect(50, 60, 100, 120)},
        {phone, {1285, 2779}, QRectF(0, 0, 1284 / phone, 2778 / phone), {}},
        {phone, {1285, 2779}, QRectF(0, 0, 1284 / phone, 2778 / phone), QRect(20, 100, 150, 77)},
    };
    const QColor top(0x2B, 0x0F, 0x5C), bottom(0x7A, 0x3C, 0xF0);
    for (const Case& c : cases) {
        const QRectF dev = QTransform::fromScale(c.dpr, c.dpr).mapRect(c.target);
        // The picture is sized in device pixels. Rounding, not truncating, matters: dividing by
        // the ratio and multiplying back may give slightly less than 1284, which would lose a
        // column.
        const QSize px(int(std::lround(dev.width())), int(std::lround(dev.height())));
        const QImage whole = Image::GradientPicture(px, top, bottom, ImageShape::Rect, 0);
        const QImage column = Image::GradientPicture({1, px.height()}, top, bottom, ImageShape::Rect, 0);
        // Both ways share the same canvas, hints and clip, so a difference can only come from the
        // blit itself. The pixel ratio is set before the painter starts, so that targets and clips
        // are read in logical units.
        auto paint = [&](bool fromColumn) {
            QImage out(c.device, QImage::Format_ARGB32_Premultiplied);
            out.setDevicePixelRatio(c.dpr);
            out.fill(Qt::black);
            QPainter p(&out);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            if (!c.clip.isEmpty()) p.setClipRect(c.clip);
            if (fromColumn) EXPECT_TRUE(BlitRowsFromColumn(p, c.target, column, px, true));
            else BlitImage(p, c.target, whole, true);
            return out;
        };
        EXPECT_EQ(paint(true), paint(false)) << "dpr " << c.dpr << " at " << c.target.x() << "," << c.target.y();
    }
    // Off the copying path (rotated) it declines and draws nothing.
    QImage out(64, 64, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    p.rotate(10);
    const QImage column = Image::GradientPicture({1, 32}, top, bottom, ImageShape::Rect, 0);
    EXPECT_FALSE(BlitRowsFromColumn(p, QRectF(0, 0, 32, 32), column, {32, 32}, true));
    // The painter is ended before the image is read. Turned by 10 degrees, the 32-unit square
    // would still cover pixel (10, 10), so black there shows that nothing was drawn.
    p.end();
    EXPECT_EQ(out.pixel(10, 10), QColor(Qt::black).rgba());
}

// In the window the camera's colour is filled in under everything, unless the frame's
// preparation finds an opaque picture over the whole screen: leaving the fill out then changes
// no pixel. Anything that may let the fill show keeps it.
TEST_F(EngineTest, TheWindowLeavesTheBackgroundFillOutOnlyUnderAnOpaqueFullScreenPicture) {
    const QColor top(0x2B, 0x0F, 0x5C), bottom(0x7A, 0x3C, 0xF0);
    struct Case {
        const char* name;
        double dpr;
        bool hidden; // what the preparation must answer
        std::function<void(Element* bg, Image* image)> setUp;
    };
    const double phone = 3.0867;
    auto none = [](Element*, Image*) {};
    // The answer depends on the gradient picture itself and on what cuts or moves it. Things drawn
    // above it, such as the translucent card, cannot uncover the fill and leave the answer true.
    // Taking the gradient away is enough to keep the fill.
    const Case cases[] = {
        {"opaque gradient, phone window", phone, true, none},
        {"opaque gradient, dpr 1", 1, true, none},
        {"another opaque picture drawn over it", phone, true,
         [](Element* bg, Image*) { bg->Parent()->AddChild("card")->AddComponent<Image>()->SetColor(QColor(255, 255, 255, 90)); }},
        {"translucent gradient", phone, false,
         [&](Element*, Image* image) { image->SetGradient(ImageGradient{QColor(0x2B, 0x0F, 0x5C, 200), bottom}); }},
        {"faded", phone, false, [](Element*, Image* image) { image->SetColor(QColor(255, 255, 255, 128)); }},
        {"plain colour", phone, false, [](Element*, Image* image) { image->SetGradient(std::nullopt); }},
        {"not the whole screen", phone, false, [](Element* bg, Image*) { bg->SetSizeDelta({-40, 0}); }},
        {"turned", phone, false, [](Element* bg, Image*) { bg->SetRotationZ(3); }},
        {"rounded", phone, false, [](Element*, Image* image) { image->SetCornerRadius(30); }},
        {"under a rect mask", phone, false, [](Element* bg, Image*) { bg->Parent()->AddComponent<RectMask>(); }},
        {"viewport short of the screen", phone, false,
         [this](Element*, Image*) { engine->MainCamera().SetViewport(Rect(0, 0, 1, 1 - 100.0 / 2778)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case because the viewport belongs to the camera, so clearing the
        // elements would not undo a change to it.
        engine->MainCamera().SetViewport(Rect(0, 0, 1, 1));
        Root()->DestroyChildren();
        // The setups add their card or mask to this group, not to the root, so destroying the
        // root's children removes them before the next case.
        Element* group = Root()->AddChild("group");
        group->Stretch();
        Element* bg = group->AddChild("bg");
        bg->Stretch();
        auto* image = bg->AddComponent<Image>();
        image->SetGradient(ImageGradient{top, bottom});
        bg->AddChild("logo")->AddComponent<Image>()->SetColor(QColor(255, 200, 0));
        c.setUp(bg, image);
        engine->Tick(1.0 / 60);
        // As the window paints: device pixels, the painter scaled back to them.
        const QRectF target(0, 0, 1284, 2778);
        auto paint = [&](bool background) {
            QImage out(1284, 2778, QImage::Format_ARGB32_Premultiplied);
            out.setDevicePixelRatio(c.dpr);
            // Magenta stands out from the scene's colours and the fill: if leaving the fill out
            // uncovered a pixel, the two paintings would differ there.
            out.fill(QColor(255, 0, 255));
            QPainter p(&out);
            p.setWorldTransform(QTransform::fromScale(1 / c.dpr, 1 / c.dpr));
            // Layout is brought up to date before rendering, and likewise before PrepareRender
            // below, so both work from the elements' current places.
            engine->UpdateLayout();
            engine->Render(p, target, nullptr, true, false, background);
            return out;
        };
        engine->UpdateLayout();
        EXPECT_EQ(engine->PrepareRender(target, nullptr, true), c.hidden);
        // The paintings are compared only where the fill may be left out. In the other cases
        // leaving it out may change pixels, so there is nothing to hold equal.
        if (c.hidden) {
            EXPECT_EQ(paint(false), paint(true));
        }
    }
}

TEST_F(EngineTest, ColourEmojiDrawInColour) {
    // Done before the text is drawn, so that the registered fonts are there to supply the emoji.
    Fonts::RegisterAll();
    Element* e = Box(Root(), "emoji", {0, 0}, {400, 400});
    auto* t = e->AddComponent<Text>();
    t->SetText(QString::fromUtf8("\xF0\x9F\x8D\x8A")); // a tangerine: orange, whatever the pen colour
    t->SetFontSize(300);
    t->SetColor(Qt::white);
    const QImage img = engine->RenderToImage();
    int coloured = 0;
    // World (-200, 200) is the top left corner on the screen, because y is flipped; with the
    // corners the other way round the rectangle would have a negative height and the loops would
    // not run.
    const QRect area = QRectF(engine->WorldToScreen({-200, 200}), engine->WorldToScreen({200, -200})).toRect();
    for (int y = area.top(); y < area.bottom(); y += 4)
        for (int x = area.left(); x < area.right(); x += 4) {
            const QColor c = img.pixelColor(x, y);
            // White, the pen colour, fails on green and blue, and the black background fails on
            // red, so only the glyph's own orange counts. The area gives about 10,000 samples, of
            // which more than 50 must match.
            if (c.red() > 150 && c.green() < 200 && c.blue() < 100) ++coloured;
        }
    EXPECT_GT(coloured, 50);
}

TEST_F(EngineTest, TheWindowFitsThePhoneScreenWithBordersAndMapsClicksBack) {
    engine::EngineWindow window(*engine);
    window.resize(1000, 1000); // wider than a phone: borders left and right
    // The height decides the scale: the screen is about 462.2 wide, with a border of about 268.9
    // on either side.
    const QRectF r = window.ScreenRect();
    EXPECT_NEAR(r.height(), 1000, 1e-9);
    EXPECT_NEAR(r.width(), 1000.0 * 1284 / 2778, 1e-6);
    EXPECT_NEAR(r.left(), (1000 - r.width()) / 2, 1e-6);
    // ToScreen gives virtual screen pixels whatever the window's size, here 2.778 for each window
    // unit. The middle of the 1284 × 2778 screen is therefore (642, 1389).
    const QPointF centre = window.ToScreen(r.center());
    EXPECT_NEAR(centre.x(), 642, 1e-6);
    EXPECT_NEAR(centre.y(), 1389, 1e-6);
    const QPointF corner = window.ToScreen(r.bottomRight());
    EXPECT_NEAR(corner.x(), 1284, 1e-6);
    EXPECT_NEAR(corner.y(), 2778, 1e-6);
}
