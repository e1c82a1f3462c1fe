// The window's own ways of drawing.

#include "EngineFixture.h"

#include "engine/components/CanvasGroup.h"
#include "engine/components/Image.h"
#include "engine/components/Trail.h"
#include "engine/render/EngineWindow.h"

#include <QPainter>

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
