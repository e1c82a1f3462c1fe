#include "EngineFixture.h"

#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/render/ImageBlit.h"
#include "engine/render/ImageCache.h"
#include "engine/render/RenderMemory.h"
#include "engine/render/ShadowCache.h"
#include "engine/render/Sprite.h"

#include <QLinearGradient>
#include <QPainter>
#include <functional>

using namespace engine;

namespace {

constexpr qsizetype KIB = 1024;

// A picture of about `kib` KiB (square, 32 bits a pixel).
QImage Picture(int kib) {
    const int side = int(std::sqrt(kib * KIB / 4.0));
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::red);
    return img;
}

struct IntHash {
    size_t operator()(int k) const { return std::hash<int>()(k); }
};
using Cache = ImageCache<int, IntHash>;

} // namespace

// What the cache keeps: every picture someone holds, and of the rest the most recently used up
// to the spare budget.
TEST(ImageCacheTest, HeldPicturesStayAndTheRestKeepWithinTheSpareBudgetLeastRecentlyUsedFirst) {
    Cache cache(300 * KIB);
    std::vector<QImage> holders;
    for (int k = 0; k < 5; ++k) holders.push_back(cache.Insert(k, Picture(100)));
    EXPECT_EQ(cache.Count(), 5u) << "held pictures stay past the budget";
    EXPECT_GE(cache.HeldBytes(), 5 * 90 * KIB);

    holders.clear();
    ASSERT_NE(cache.Find(1), nullptr); // 1 is now the most recently used, then 4, 3, 2, 0
    cache.Trim();
    EXPECT_LE(cache.Bytes(), 300 * KIB);
    EXPECT_NE(cache.Find(1), nullptr);
    EXPECT_EQ(cache.Find(0), nullptr) << "the least recently used went first";
    EXPECT_EQ(cache.Find(2), nullptr);

    // Inserting trims too; the newest stays even alone over the budget.
    const QImage big = cache.Insert(10, Picture(400));
    EXPECT_NE(cache.Find(10), nullptr);
    EXPECT_GE(cache.Bytes(), 400 * KIB - 16);
    Cache none(0);
    none.Insert(1, Picture(10));
    none.Insert(2, Picture(10));
    EXPECT_EQ(none.Count(), 1u);
    EXPECT_NE(none.Find(2), nullptr);
}

// A screen's pictures while it shows, its hidden ones let go at the next trim, and the same
// pixels again when it comes back.
TEST_F(EngineTest, AHiddenViewsPicturesAreDroppedAtATrimAndMadeAgainIdentical) {
    // Something else on the screen stays shown throughout.
    Element* bar = Box(Root(), "bar", {0, 1200}, {1000, 120});
    bar->AddComponent<Image>()->SetSprite(Sprite::Load("ui/player-pill"));
    engine->RenderToImage();
    RenderMemory::Trim();
    const RenderMemory::Bytes barOnly = RenderMemory::Held(); // the bar's picture and a spare few
    Element* view = Root()->AddChild("View");
    view->Stretch();
    // Shaded across every column, so its pictures keep all their bytes (runs of one colour
    // would be packed to a fraction).
    const Sprite art = Sprite::FromSvgData(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><defs><linearGradient id="g">)"
        R"(<stop offset="0" stop-color="#000"/><stop offset="0.25" stop-color="#4CC9F0"/><stop offset="0.5" stop-color="#000"/>)"
        R"(<stop offset="0.75" stop-color="#F72585"/><stop offset="1" stop-color="#000"/></linearGradient></defs>)"
        R"svg(<circle cx="5" cy="5" r="5" fill="url(#g)"/></svg>)svg",
        "disc");
    for (int i = 0; i < 8; ++i) {
        Element* e = Box(view, "disc", {(i % 2) * 500.0 - 250, (i / 2) * 500.0 - 750}, {440 + 4.0 * i, 440});
        auto* img = e->AddComponent<Image>();
        img->SetSprite(art);
        img->SetShadow(ShadowStyle{});
        img->SetShape(ImageShape::Circle); // no straight middle: its shadow is kept whole
    }
    auto* text = Box(view, "caption", {0, -900}, {1000, 200})->AddComponent<Text>();
    text->SetText(QStringLiteral("Who is most likely to"));
    text->SetFontSize(80);

    const QImage shown = engine->RenderToImage();
    const RenderMemory::Bytes withView = RenderMemory::Held();
    // Eight discs of over 500 device pixels a side: past the spare budget, and all kept.
    EXPECT_GT(withView.sprites, Sprite::CACHE_BUDGET);
    EXPECT_GT(withView.shadows, ShadowCache::CACHE_BUDGET);
    EXPECT_GT(withView.texts, 0);
    RenderMemory::Trim();
    EXPECT_EQ(RenderMemory::Held().sprites, withView.sprites) << "a trim keeps what the screen shows";

    view->SetActive(false);
    engine->Tick(1.0 / 60);
    RenderMemory::Trim();
    const RenderMemory::Bytes hidden = RenderMemory::Held();
    EXPECT_LE(hidden.sprites, barOnly.sprites + Sprite::CACHE_BUDGET);
    EXPECT_LE(hidden.shadows, barOnly.shadows + ShadowCache::CACHE_BUDGET);
    EXPECT_LT(hidden.texts, withView.texts) << "the caption's picture went";
    const QImage without = engine->RenderToImage();
    EXPECT_NE(without, shown);

    view->SetActive(true);
    engine->Tick(1.0 / 60);
    EXPECT_EQ(engine->RenderToImage(), shown) << "made again, pixel for pixel";
}

// A frame a second after most of the screen changed trims by itself; the clock falling asleep
// (TrimMemory) does too, once per drawing.
TEST_F(EngineTest, AFrameAfterAViewChangeTrimsTheCaches) {
    const Sprite art = Sprite::FromSvgData(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><defs><linearGradient id="g">)"
        R"(<stop offset="0" stop-color="#000"/><stop offset="0.5" stop-color="#F72585"/><stop offset="1" stop-color="#fff"/>)"
        R"svg(</linearGradient></defs><rect width="10" height="10" fill="url(#g)"/></svg>)svg",
        "square");
    Element* a = Root()->AddChild("A");
    a->Stretch();
    for (int i = 0; i < 12; ++i) Box(a, "tile", {0, i * 150.0 - 800}, {600 + 20.0 * i, 600})->AddComponent<Image>()->SetSprite(art);
    Element* b = Root()->AddChild("B");
    b->Stretch();
    b->AddComponent<Image>()->SetColor(Qt::darkBlue);
    b->SetActive(false);
    engine->Tick(1.0 / 60);
    engine->RenderToImage();
    ASSERT_GT(Sprite::CachedBytes(), Sprite::CACHE_BUDGET);

    a->SetActive(false);
    b->SetActive(true);
    engine->Tick(1.0 / 60); // most of the screen changed
    for (int i = 0; i < Engine::TRIM_FRAMES_AFTER_CHANGE - 2; ++i) engine->Tick(1.0 / 60);
    EXPECT_GT(Sprite::CachedBytes(), Sprite::CACHE_BUDGET) << "not while the view may still be coming in";
    engine->Tick(1.0 / 60);
    engine->Tick(1.0 / 60);
    EXPECT_LE(Sprite::CachedBytes(), Sprite::CACHE_BUDGET);

    a->SetActive(true);
    engine->RenderToImage();
    a->SetActive(false);
    engine->TrimMemory();
    EXPECT_GT(Sprite::CachedBytes(), Sprite::CACHE_BUDGET) << "no frame drew anything since the last trim";
    engine->Tick(1.0 / 60);
    engine->TrimMemory();
    EXPECT_LE(Sprite::CachedBytes(), Sprite::CACHE_BUDGET);
}

// A picture with a repeated middle (a card's soft shadow) is kept with one of each, and drawn
// exactly as the whole picture was: copied strip by strip, or made whole for a filtered draw.
TEST(ImageBlitTest, AStretchedPictureKeepsItsMiddleOnceAndDrawsAsTheWholePicture) {
    TestApp();
    QImage card(360, 240, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    {
        QPainter g(&card);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(20, 10, 40, 90));
        g.drawRoundedRect(QRectF(12.5, 9.5, 335, 221), 40, 40);
    }
    const StretchedImage kept = StretchedImage::Compress(card);
    EXPECT_LT(kept.sizeInBytes(), card.sizeInBytes() / 2);
    EXPECT_EQ(kept.Expand(), card);
    QImage noise(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qPremultiply(qRgba(x * 6, y * 8, (x * y) % 256, 128 + x)));
    EXPECT_EQ(StretchedImage::Compress(noise).Expand(), noise) << "nothing alike: kept whole";

    struct Case {
        const char* name;
        QRectF target;
        double opacity;
        QRect clip; // empty: none
    };
    const Case cases[] = {
        {"whole, opaque", {20, 30, 360, 240}, 1.0, {}},
        {"half opacity", {20, 30, 360, 240}, 0.5, {}},
        {"clipped to a band across strip edges", {20, 30, 360, 240}, 0.8, QRect(0, 90, 400, 77)},
        {"clipped to a corner", {7, 3, 360, 240}, 1.0, QRect(250, 200, 200, 200)},
        {"a fraction of a pixel off", {20.3, 29.6, 360, 240}, 1.0, {}},
        {"scaled: filtered", {10, 10, 300, 250}, 1.0, {}},
    };
    for (const Case& c : cases) {
        QImage expected(420, 320, QImage::Format_ARGB32_Premultiplied), actual(420, 320, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        actual.fill(Qt::black);
        for (QImage* canvas : {&expected, &actual}) {
            QPainter p(canvas);
            if (!c.clip.isEmpty()) p.setClipRect(c.clip);
            p.setOpacity(c.opacity);
            if (canvas == &expected) BlitImage(p, c.target, card, true);
            else BlitStretched(p, c.target, kept, true);
        }
        EXPECT_EQ(actual, expected) << c.name;
    }
}

// The screen's background gradient keeps a column, not a picture of the screen.
TEST_F(EngineTest, AFullScreenGradientKeepsAColumnAndDrawsAsBefore) {
    Element* bg = Root()->AddChild("bg");
    bg->Stretch();
    auto* img = bg->AddComponent<Image>();
    const ImageGradient gradient{QColor(0x7A, 0x3C, 0xF0), QColor(0x2A, 0x1B, 0x5C)};
    img->SetGradient(gradient);
    const qsizetype before = Image::CachedGradientBytes();
    const QImage drawn = engine->RenderToImage();
    EXPECT_LT(Image::CachedGradientBytes() - before, 64 * KIB);

    QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::black);
    {
        QImage whole(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter g(&whole);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        QLinearGradient lg(0, 0, 0, whole.height());
        lg.setColorAt(0, gradient.top);
        lg.setColorAt(1, gradient.bottom);
        g.setBrush(lg);
        g.drawRect(whole.rect());
        g.end();
        QPainter p(&expected);
        p.drawImage(0, 0, whole);
    }
    EXPECT_EQ(drawn, expected);
}

// A text's picture ends a little right of its ink: a short word in a wide box keeps no empty
// pixels beyond it, and draws as it would in a box just wide enough.
TEST_F(EngineTest, ATextsPictureEndsRightOfItsInk) {
    struct Case {
        const char* name;
        QString text;
        TextAnchor anchor;
    };
    const Case cases[] = {
        {"a word, left", QStringLiteral("Friends"), TextAnchor::MiddleLeft},
        {"two lines, upper left", QStringLiteral("Who is most\nlikely to"), TextAnchor::UpperLeft},
        {"a word and an emoji, left", QString::fromUtf8("Party \xF0\x9F\x8E\x89"), TextAnchor::MiddleLeft},
    };
    for (const Case& c : cases) {
        Element* holder = Root()->AddChild("holder");
        holder->Stretch();
        const qsizetype before = Text::PictureBytes();
        auto make = [&](double width) {
            // Both boxes start at the same left edge.
            Element* e = Box(holder, "label", {-500 + width / 2, 0}, {width, 300});
            auto* t = e->AddComponent<Text>();
            t->SetText(c.text);
            t->SetFontSize(70);
            t->SetAlignment(c.anchor);
            t->SetWrap(false);
            return e;
        };
        Element* wide = make(1000);
        const QImage inWide = engine->RenderToImage();
        const qsizetype wideBytes = Text::PictureBytes() - before;
        wide->Destroy();
        engine->Tick(1.0 / 60);
        Element* narrow = make(480);
        const QImage inNarrow = engine->RenderToImage();
        const qsizetype narrowBytes = Text::PictureBytes() - before;
        EXPECT_EQ(inWide, inNarrow) << c.name;
        EXPECT_EQ(wideBytes, narrowBytes) << c.name << ": the wide box's picture is no wider";
        narrow->Destroy();
        holder->Destroy();
        engine->Tick(1.0 / 60);
    }
}
