/*
 * Stores pictures whose middle columns and rows repeat with each run kept once, and draws them
 * without rebuilding the whole picture. Compress finds the runs and builds the compact picture;
 * Expand undoes it in full, while BlitStretched restores up to 64 rows at a time into a shared
 * strip and draws that. SpreadRow and CompactRow define the layout for both ways back, so Compress
 * must stay in step with them.
 */
#include "engine/render/ImageBlit.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Rows per strip: a strip of a phone screen's width is some 330 KB.
constexpr int STRIP_ROWS = 64;

// One buffer serves all calls, so only one draw may use it at a time. It is kept when wider than
// asked and still holds old pixels: callers fill and draw only their own part.
QImage& Strip(int width, QImage::Format format) {
    static QImage strip;
    if (strip.width() < width || strip.format() != format) strip = QImage(width, STRIP_ROWS, format);
    return strip;
}

// Counts 4 bytes a pixel, which holds because Compress turns away other depths first.
bool SameRows(const QImage& img, int a, int b) {
    return !std::memcmp(img.constScanLine(a), img.constScanLine(b), size_t(img.width()) * 4);
}

// Fills `out` (one row of the whole picture's width) from the compact row `in`.
void SpreadRow(const StretchedImage& s, const quint32* in, quint32* out) {
    // With a full width of 100, x0 10 and spanX 81, the compact row has 20 pixels: 10 are copied,
    // the next is repeated 81 times and the last 9 follow.
    const int right = s.full.width() - s.x0 - s.spanX;
    std::memcpy(out, in, size_t(s.x0) * 4);
    std::fill(out + s.x0, out + s.x0 + s.spanX, in[s.x0]);
    std::memcpy(out + s.x0 + s.spanX, in + s.x0 + 1, size_t(right) * 4);
}

// Maps a full row to its compact row. With y0 10 and spanY 81, row 50 gives 10 and row 91 gives
// 11.
int CompactRow(const StretchedImage& s, int y) {
    if (y < s.y0) return y;
    if (y < s.y0 + s.spanY) return s.y0;
    return y - s.spanY + 1;
}

} // namespace

StretchedImage StretchedImage::Compress(const QImage& whole) {
    StretchedImage s;
    s.full = whole.size();
    // Spans of 1 mean nothing was folded, so Expand hands such a picture back as it is.
    if (whole.isNull() || whole.depth() != 32) {
        s.compact = whole;
        s.spanX = s.spanY = 1;
        return s;
    }
    // The run of columns alike through the middle, and of rows.
    const int cx = whole.width() / 2, cy = whole.height() / 2;
    // Row by row (the pixels in memory order): the columns alike on every row so far.
    int left = 0, right = whole.width();
    // Each row can only narrow the run: if one allows columns 3 to 96 and the next 5 to 98, 5 to
    // 96 remain. It ends early once only the middle column is left.
    for (int y = 0; y < whole.height() && right - left > 1; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(whole.constScanLine(y));
        int l = cx, r = cx + 1;
        while (l > left && line[l - 1] == line[cx]) --l;
        while (r < right && line[r] == line[cx]) ++r;
        left = l;
        right = r;
    }
    int top = cy, bottom = cy + 1;
    while (top > 0 && SameRows(whole, top - 1, cy)) --top;
    while (bottom < whole.height() && SameRows(whole, bottom, cy)) ++bottom;
    s.x0 = left;
    s.spanX = right - left;
    s.y0 = top;
    s.spanY = bottom - top;
    if (s.spanX == 1 && s.spanY == 1) {
        s.compact = whole;
        return s;
    }
    s.compact = QImage(whole.width() - s.spanX + 1, whole.height() - s.spanY + 1, whole.format());
    const int rightCols = whole.width() - right;
    for (int y = 0; y < s.compact.height(); ++y) {
        // The reverse of CompactRow: with y0 10 and spanY 81, compact row 11 comes from row 91.
        const int from = y <= s.y0 ? y : y + s.spanY - 1;
        const auto* in = reinterpret_cast<const quint32*>(whole.constScanLine(from));
        auto* out = reinterpret_cast<quint32*>(s.compact.scanLine(y));
        // The extra pixel is the one copy of the repeated column.
        std::memcpy(out, in, size_t(s.x0 + 1) * 4);
        std::memcpy(out + s.x0 + 1, in + right, size_t(rightCols) * 4);
    }
    return s;
}

QImage StretchedImage::Expand() const {
    if (spanX == 1 && spanY == 1) return compact;
    QImage whole(full, compact.format());
    for (int y = 0; y < full.height(); ++y)
        SpreadRow(*this, reinterpret_cast<const quint32*>(compact.constScanLine(CompactRow(*this, y))),
                  reinterpret_cast<quint32*>(whole.scanLine(y)));
    return whole;
}

void BlitStretched(QPainter& p, const QRectF& target, const StretchedImage& image, bool snap) {
    if (image.isNull()) return;
    const std::optional<QPoint> at = BlitOrigin(p, target, image.full, snap);
    // Without an origin, with pixels that are not 4 bytes, or with nothing folded, the strips
    // cannot be used or gain nothing.
    if (!at || image.compact.depth() != 32 || (image.spanX == 1 && image.spanY == 1)) {
        BlitImage(p, target, image.Expand(), snap);
        return;
    }
    const double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    p.save();
    // Cancels the device's scaling so that one picture pixel is one device pixel; the clip read
    // below comes in the same units.
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The rows the clip lets through, in the picture's own rows.
    int first = 0, last = image.full.height();
    if (p.hasClipping()) {
        const QRectF clip = p.clipBoundingRect();
        // A pixel more either way: a row left out would show.
        first = std::max(first, int(std::floor(clip.top())) - 1 - at->y());
        last = std::min(last, int(std::ceil(clip.bottom())) + 1 - at->y());
    }
    const int width = image.full.width();
    QImage& strip = Strip(width, image.compact.format());
    // Starts on a strip boundary: first row 199 begins at 192. The painter's clip hides the
    // surplus rows.
    for (int y = first - first % STRIP_ROWS; y < last; y += STRIP_ROWS) {
        const int rows = std::min(STRIP_ROWS, image.full.height() - y);
        for (int r = 0; r < rows; ++r)
            SpreadRow(image, reinterpret_cast<const quint32*>(image.compact.constScanLine(CompactRow(image, y + r))),
                      reinterpret_cast<quint32*>(strip.scanLine(r)));
        // The source rectangle keeps out the strip's unused columns and, in a shorter last strip,
        // its stale rows.
        p.drawImage(QPointF(at->x(), at->y() + y), strip, QRectF(0, 0, width, rows));
    }
    p.restore();
}

} // namespace engine
