#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <cmath>
#include <optional>

namespace engine {

// Where a picture of `size` device pixels drawn into `target` (painter coordinates) can be
// copied, in device pixels: when the painter only translates to the device and the picture is
// already at the target's device size (with `snap`, the window: unrotated and within a pixel
// of its size), it is copied at a whole-pixel position. Null when it must be filtered.
inline std::optional<QPoint> BlitOrigin(const QPainter& p, const QRectF& target, QSize size, bool snap) {
    const QTransform d = p.deviceTransform();
    const double tolerance = snap ? 1.0 : 0.01;
    if (d.type() > (snap ? QTransform::TxScale : QTransform::TxTranslate)) return std::nullopt;
    const QRectF dev = d.mapRect(target);
    if (std::abs(dev.width() - size.width()) >= tolerance || std::abs(dev.height() - size.height()) >= tolerance)
        return std::nullopt;
    return QPoint(int(std::lround(dev.x())), int(std::lround(dev.y())));
}

// Draws `image` into `target` (painter coordinates). Copied where BlitOrigin allows, which is
// many times faster than the filtered path a fractional position takes (and that path fans
// out to threads for a tall image). The device's pixel ratio (a scaled window) counts: the
// copy is made in device pixels.
inline void BlitImage(QPainter& p, const QRectF& target, const QImage& image, bool snap = false) {
    if (const std::optional<QPoint> at = BlitOrigin(p, target, image.size(), snap)) {
        const double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
        p.save();
        p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QPointF(*at), image);
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

// A picture whose rows are each one colour, given as its one-pixel-wide column: draws what
// BlitImage would draw of the whole `pixels`-wide picture, stretching the column, when that
// copy is on BlitImage's whole-pixel path (answers false otherwise, drawing nothing). Saves
// making and holding the wide picture (a screen-sized background is 14 MB at phone size).
inline bool BlitRowsFromColumn(QPainter& p, const QRectF& target, const QImage& column, QSize pixels, bool snap = false) {
    const QTransform d = p.deviceTransform();
    const double tolerance = snap ? 1.0 : 0.01;
    if (column.width() != 1 || column.height() != pixels.height() ||
        d.type() > (snap ? QTransform::TxScale : QTransform::TxTranslate))
        return false;
    const QRectF dev = d.mapRect(target);
    if (std::abs(dev.width() - pixels.width()) >= tolerance || std::abs(dev.height() - pixels.height()) >= tolerance)
        return false;
    const double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    p.save();
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Unfiltered, a one-pixel column stretched sideways repeats its pixel across each row.
    p.drawImage(QRectF(double(std::lround(dev.x())), double(std::lround(dev.y())), pixels.width(), pixels.height()),
                column);
    p.restore();
    return true;
}

// A picture whose middle columns are all alike, and whose middle rows are (a soft shadow
// under a card, a gradient down the screen), kept with one of each: columns [x0, x0 + spanX)
// of the whole picture are the compact picture's column x0, rows [y0, y0 + spanY) its row y0.
struct StretchedImage {
    QImage compact;
    QSize full;
    int x0 = 0, spanX = 1;
    int y0 = 0, spanY = 1;

    // The whole picture kept with its repeated middle once (found exactly: no pixel changes).
    static StretchedImage Compress(const QImage& whole);
    // The whole picture again.
    QImage Expand() const;
    bool isNull() const { return compact.isNull(); }
    // As a QImage, for ImageCache: the compact pixels' bytes, whether they are shared.
    qsizetype sizeInBytes() const { return compact.sizeInBytes(); }
    bool isDetached() const { return compact.isDetached(); }
};

// Draws the whole picture as BlitImage would: on the copying path, its rows are spread into a
// strip a few rows high and copied strip by strip, only where the painter's clip reaches; on
// the filtered path, the whole picture is made for the draw.
void BlitStretched(QPainter& p, const QRectF& target, const StretchedImage& image, bool snap);

} // namespace engine
