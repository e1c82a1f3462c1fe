#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <cmath>

namespace engine {

// Draws `image` into `target` (painter coordinates). When the painter only translates to the
// device and the image is already at the target's device size, it is copied at a whole-pixel
// position, which is many times faster than the filtered path a fractional position takes
// (and that path fans out to threads for a tall image). The device's pixel ratio (a scaled
// window) counts: the copy is made in device pixels. With `snap` (the window), a picture
// drawn unrotated within a pixel of its size is copied too, at the nearest whole pixel.
inline void BlitImage(QPainter& p, const QRectF& target, const QImage& image, bool snap = false) {
    const QTransform d = p.deviceTransform();
    const double tolerance = snap ? 1.0 : 0.01;
    if (d.type() <= (snap ? QTransform::TxScale : QTransform::TxTranslate)) {
        const QRectF dev = d.mapRect(target);
        if (std::abs(dev.width() - image.width()) < tolerance && std::abs(dev.height() - image.height()) < tolerance) {
            const double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
            p.save();
            p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(QPointF(double(std::lround(dev.x())), double(std::lround(dev.y()))), image);
            p.restore();
            return;
        }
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

} // namespace engine
