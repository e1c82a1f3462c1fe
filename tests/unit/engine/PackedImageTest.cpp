/*
 * Holds PackedImage, which stores a picture as runs of equal pixels when that saves enough, to the
 * exact pixels of the QImage it came from. Pictures supplies named samples with the packing
 * decision expected for each; the tests unpack them whole or by window and draw them with
 * BlitPacked beside BlitImage. Filtered draws also keep unpacked pictures in state outside any one
 * PackedImage, watched through UnpackedBytes and aged by UnpackedFrame, so the test that measures
 * it empties it first.
 */
#include "EngineFixture.h"

#include "engine/render/ImageBlit.h"
#include "engine/render/PackedImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

using namespace engine;

namespace {

QImage Blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so this fill is what makes the areas nobody draws on
    // transparent.
    img.fill(Qt::transparent);
    return img;
}

QImage Drawn(int w, int h, const std::function<void(QPainter&)>& draw) {
    QImage img = Blank(w, h);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    draw(p);
    return img;
}

// Pictures like those the renderer keeps, and some that pack badly.
struct Picture {
    const char* name;
    QImage image;
    // The answer expected from IsPacked.
    bool packs;
};

// Tests also pick entries by position: 1, the ring, and 2, the banner. Both have to pack, so new
// pictures belong at the end.
std::vector<Picture> Pictures() {
    std::vector<Picture> out;
    out.push_back({"a caption", Drawn(420, 90, [](QPainter& p) {
                       QFont f;
                       f.setPixelSize(60);
                       p.setFont(f);
                       p.setPen(QColor(250, 240, 255));
                       p.drawText(QPointF(6, 66), QStringLiteral("Who is most likely"));
                   }), true});
    out.push_back({"a ring", Drawn(300, 300, [](QPainter& p) {
                       p.setPen(QPen(QColor(255, 196, 0), 9));
                       p.drawEllipse(QRectF(5, 5, 290, 290));
                   }), true});
    out.push_back({"a banner with rounded ends", Drawn(700, 180, [](QPainter& p) {
                       p.setPen(Qt::NoPen);
                       QLinearGradient g(0, 0, 700, 0);
                       g.setColorAt(0, QColor(39, 122, 129));
                       // The colour holds from 0 to 0.66, about 462 of the 700 columns, so rows
                       // keep a long run although the last third changes.
                       g.setColorAt(0.66, QColor(39, 122, 129));
                       g.setColorAt(1, QColor(46, 196, 182));
                       p.setBrush(g);
                       p.drawRoundedRect(QRectF(0, 0, 700, 180), 40, 40);
                       p.setBrush(QColor(255, 255, 255, 30));
                       p.drawEllipse(QRectF(30, 20, 140, 140));
                   }), true});
    out.push_back({"one opaque colour", [] {
                       QImage img(200, 130, QImage::Format_ARGB32_Premultiplied);
                       img.fill(QColor(20, 30, 200));
                       return img;
                   }(), true});
    out.push_back({"all transparent", Blank(333, 77), true});
    QImage noise(180, 120, QImage::Format_ARGB32_Premultiplied);
    // Alpha changes with every step in x, so no two neighbours in a row are equal. qPremultiply
    // keeps each colour channel within its alpha, as the format demands.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qPremultiply(qRgba(x * 7, y * 5, (x * y) % 256, 100 + (x + y) % 150)));
    out.push_back({"noise", noise, false});
    out.push_back({"a gradient across every column", Drawn(512, 64, [](QPainter& p) {
                       QLinearGradient g(0, 0, 512, 0);
                       // Black and white alternate at the nine stops, so the colour keeps changing
                       // along a row. Equal pixels lie only above one another, which does not
                       // help, since runs go along rows.
                       for (int i = 0; i <= 8; ++i) g.setColorAt(i / 8.0, i % 2 ? Qt::white : Qt::black);
                       p.fillRect(QRect(0, 0, 512, 64), g);
                   }), false});
    out.push_back({"one pixel", [] {
                       QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
                       img.fill(qPremultiply(qRgba(10, 200, 30, 128)));
                       return img;
                   }(), false});
    out.push_back({"a column", [] {
                       // One colour throughout, yet it does not pack: runs end with their row, and
                       // here a row is a single pixel.
                       QImage img(1, 400, QImage::Format_ARGB32_Premultiplied);
                       img.fill(Qt::red);
                       return img;
                   }(), false});
    return out;
}

} // namespace

// Packed when runs of equal pixels take at most half the bytes; every pixel comes back.
TEST(PackedImageTest, PacksRunsOfEqualPixelsExactlyAndKeepsTheRestAsTheyAre) {
    TestApp();
    for (const Picture& c : Pictures()) {
        const PackedImage packed = PackedImage::Pack(c.image);
        EXPECT_EQ(packed.IsPacked(), c.packs) << c.name;
        EXPECT_EQ(packed.size(), c.image.size()) << c.name;
        EXPECT_EQ(packed.Unpack(), c.image) << c.name;
        // A picture that did not pack has to come back sharing the original's data, which an equal
        // cacheKey shows; a deep copy would have a new key.
        if (c.packs) EXPECT_LE(packed.sizeInBytes() * 2, c.image.sizeInBytes()) << c.name;
        else EXPECT_EQ(packed.Unpack().cacheKey(), c.image.cacheKey()) << c.name << ": kept, not copied";
        // Any window of rows and columns, as a strip is unpacked.
        const QRect window(c.image.width() / 3, c.image.height() / 4, std::max(1, c.image.width() / 2),
                           std::max(1, c.image.height() / 2));
        // Not filled beforehand, so UnpackRows has to write every pixel, transparent ones
        // included. For the 420 by 90 caption the window is 210 by 45 at (140, 22); the max calls
        // keep it at least one pixel each way for the one-pixel and one-column pictures.
        QImage strip(window.size(), QImage::Format_ARGB32_Premultiplied);
        packed.UnpackRows(window.x(), window.y(), window.width(), window.height(), strip);
        EXPECT_EQ(strip, c.image.copy(window)) << c.name;
    }
}

// A copy shares the runs (the cache sees whether an element still holds it).
TEST(PackedImageTest, CopiesShareOnePicture) {
    TestApp();
    const PackedImage packed = PackedImage::Pack(Pictures()[1].image);
    ASSERT_TRUE(packed.IsPacked());
    EXPECT_TRUE(packed.isDetached());
    {
        const PackedImage held = packed;
        // Two holders share the runs now; once held leaves its scope, packed is the only one
        // again.
        EXPECT_FALSE(packed.isDetached());
        EXPECT_EQ(held.cacheKey(), packed.cacheKey());
    }
    EXPECT_TRUE(packed.isDetached());
}

// Drawn as the whole picture is drawn, pixel for pixel: copied (clipped, faded, at a fraction
// of a pixel) or filtered (scaled, turned), also on a device of another pixel ratio.
TEST(PackedImageTest, DrawsAsTheWholePicture) {
    TestApp();
    struct Case {
        const char* name;
        // The position is used as given, but width and height are fractions added to the picture's
        // own size: -0.2 makes a 420 wide picture 336 wide.
        QRectF target;
        double opacity;
        QRect clip; // empty: none
        double turn = 0;
        qreal dpr = 1;
    };
    const Case cases[] = {
        {"whole, opaque", {20, 30, 0, 0}, 1.0, {}},
        {"half opacity", {20, 30, 0, 0}, 0.5, {}},
        {"clipped to a band across strip edges", {20, 30, 0, 0}, 0.8, QRect(0, 90, 900, 77)},
        {"clipped to a corner", {7, 3, 0, 0}, 1.0, QRect(150, 60, 600, 400)},
        {"clipped to a narrow column", {7, 3, 0, 0}, 1.0, QRect(101, 0, 3, 600)},
        {"clipped away", {7, 3, 0, 0}, 1.0, QRect(850, 550, 20, 20)},
        {"a fraction of a pixel off", {20.3, 29.6, 0, 0}, 1.0, {}},
        {"scaled: filtered", {10, 10, -0.2, -0.1}, 1.0, {}},
        {"turned: filtered", {60, 40, 0, 0}, 0.9, {}, 12},
        {"on a device of pixel ratio 2", {10, 12, 0, 0}, 1.0, QRect(0, 20, 400, 100), 0, 2},
    };
    for (const Picture& pic : Pictures()) {
        const PackedImage packed = PackedImage::Pack(pic.image);
        for (const Case& c : cases) {
            // Sizes are the picture's own, changed by the given fraction (a filtered draw).
            QRectF target = c.target;
            // Dividing by the ratio keeps one picture pixel on one device pixel: at ratio 2 the
            // 420 wide caption is 210 units wide, which covers 420 pixels again.
            target.setWidth(pic.image.width() * (1 + target.width()) / c.dpr);
            target.setHeight(pic.image.height() * (1 + target.height()) / c.dpr);
            QImage expected(900, 600, QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(c.dpr);
            expected.fill(QColor(30, 30, 60));
            QImage actual = expected.copy();
            actual.setDevicePixelRatio(c.dpr);
            for (QImage* canvas : {&expected, &actual}) {
                QPainter p(canvas);
                // Set before the rotation, so the clip is taken in unrotated canvas coordinates.
                if (!c.clip.isEmpty()) p.setClipRect(c.clip);
                p.setOpacity(c.opacity);
                if (c.turn != 0) p.rotate(c.turn);
                if (canvas == &expected) BlitImage(p, target, pic.image, true);
                else BlitPacked(p, target, packed, true);
            }
            EXPECT_EQ(actual, expected) << pic.name << ", " << c.name;
        }
    }
}

// A filtered draw keeps the whole picture for the next frames; a picture let go takes its
// whole one with it, so a later picture (perhaps at the same address) never draws an old one.
TEST(PackedImageTest, FilteredDrawsKeepAFewWholePicturesAndNeverAStaleOne) {
    TestApp();
    // The byte counts below are absolute, so nothing may be left over from earlier draws.
    ReleaseUnpacked();
    for (int i = 0; i < 24; ++i) {
        const QImage whole = Drawn(160, 60, [i](QPainter& p) {
            p.setPen(Qt::NoPen);
            // Steps of 37 degrees give 24 different hues, and the shape also moves a pixel each
            // time, so a stale picture would show up in the comparison.
            p.setBrush(QColor::fromHsv((i * 37) % 360, 200, 220));
            p.drawRoundedRect(QRectF(2 + i, 2, 100, 50), 12, 12);
        });
        const PackedImage packed = PackedImage::Pack(whole);
        ASSERT_TRUE(packed.IsPacked());
        QImage expected(200, 100, QImage::Format_ARGB32_Premultiplied), actual(200, 100, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        actual.fill(Qt::black);
        // A 160 by 60 picture drawn at 150 by 70 is scaled, which takes the filtered path.
        const QRectF target(3.5, 4.25, 150, 70);
        {
            QPainter p(&expected);
            BlitImage(p, target, whole, true);
        }
        {
            QPainter p(&actual);
            BlitPacked(p, target, packed, true);
            BlitPacked(p, target, packed, true); // the kept whole one, drawn again
        }
        // Half-transparent edges blend again on a second draw, so the reference has to be drawn
        // twice as well.
        QImage twice = expected.copy();
        {
            QPainter p(&twice);
            BlitImage(p, target, whole, true);
        }
        EXPECT_EQ(actual, twice) << "picture " << i;
        EXPECT_GT(UnpackedBytes(), 0);
    }
    // Each packed ended with its pass of the loop, so nothing remains although ReleaseUnpacked was
    // not called in between.
    EXPECT_EQ(UnpackedBytes(), 0) << "each went with its picture";
    const PackedImage kept = PackedImage::Pack(Pictures()[2].image);
    QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    BlitPacked(p, QRectF(0, 0, 300, 100), kept, true);
    EXPECT_GT(UnpackedBytes(), 0);
    // Empties the store while kept is still alive; the draw in frame 10 below has to unpack it
    // afresh.
    ReleaseUnpacked();
    EXPECT_EQ(UnpackedBytes(), 0);

    // Drawn in frame 10: kept for the next frame, gone once a frame did not draw it (it came
    // to rest, or left the screen).
    UnpackedFrame(10);
    BlitPacked(p, QRectF(0, 0, 300, 100), kept, true);
    UnpackedFrame(11);
    BlitPacked(p, QRectF(0, 0, 300, 100), kept, true);
    // Frame 11 drew it, so beginning frame 12 keeps it. Nothing draws it during 12, so beginning
    // 13 drops it.
    UnpackedFrame(12);
    EXPECT_GT(UnpackedBytes(), 0);
    UnpackedFrame(13);
    EXPECT_EQ(UnpackedBytes(), 0);
}
