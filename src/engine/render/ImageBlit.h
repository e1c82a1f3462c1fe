#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <cmath>

namespace engine {

// Draws `image` into `target` (painter coordinates). When the painter only translates and the
// image is already at the target's device size, it is copied at a whole-pixel position, which
// is many times faster than the filtered path a fractional position takes.
inline void BlitImage(QPainter& p, const QRectF& target, const QImage& image) {
    const QTransform t = p.transform();
    if (t.type() <= QTransform::TxTranslate && std::abs(target.width() - image.width()) < 0.01 &&
        std::abs(target.height() - image.height()) < 0.01) {
        const QPointF at = t.map(target.topLeft());
        p.save();
        p.resetTransform();
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), image);
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

} // namespace engine
