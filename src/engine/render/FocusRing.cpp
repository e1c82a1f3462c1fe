#include "engine/render/FocusRing.h"

#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/design/Theme.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace engine {

void FocusRing::Paint(Engine& engine, QPainter& p, const QTransform& worldToDevice) {
    const FocusNavigator& navigator = engine.Input().Navigator();
    if (!navigator.RingVisible()) return;
    const Element* e = navigator.Current();
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Vector2& c : e->GetWorldCorners()) {
        const QPointF d = worldToDevice.map(QPointF(c.x, c.y));
        x0 = std::min(x0, d.x());
        y0 = std::min(y0, d.y());
        x1 = std::max(x1, d.x());
        y1 = std::max(y1, d.y());
    }
    const double k = std::hypot(worldToDevice.m11(), worldToDevice.m12());
    const double gap = GAP * k, outer = OUTER_WIDTH * k, inner = INNER_WIDTH * k;
    const QRectF box = QRectF(QPointF(x0, y0), QPointF(x1, y1)).adjusted(-gap, -gap, gap, gap);
    // The ring follows the element's own outline: round for discs, pill or rounded corners for
    // buttons and cards.
    const double half = std::min(box.height(), box.width()) / 2;
    double radius = std::min(half, design::radius::card * k);
    bool round = false;
    if (const auto* image = e->GetComponent<Image>()) {
        switch (image->Shape()) {
        case ImageShape::Circle: round = true; break;
        case ImageShape::Pill: radius = half; break;
        case ImageShape::RoundedRect: radius = std::min(half, image->CornerRadius() * k + gap); break;
        default: break;
        }
    }
    const QRectF outerBox = box.adjusted(-inner / 2, -inner / 2, inner / 2, inner / 2);
    p.save();
    p.resetTransform();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(design::ink, outer, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (round) p.drawEllipse(outerBox);
    else p.drawRoundedRect(outerBox, radius + inner / 2, radius + inner / 2);
    p.setPen(QPen(design::accent, inner, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (round) p.drawEllipse(box);
    else p.drawRoundedRect(box, radius, radius);
    p.restore();
}

} // namespace engine
