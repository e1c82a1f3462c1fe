/*
 * Draws the keyboard focus ring and works out the screen area it covers. Measure turns the focused
 * element's corners into ring boxes, pen widths and a corner radius; Paint strokes them and
 * ScreenBounds widens them to a pixel rectangle. Both return early unless the navigator reports
 * the ring visible, and both use the same geometry, so the bounds follow the drawing.
 */
#include "engine/render/FocusRing.h"

#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/core/Screen.h"
#include "engine/design/Theme.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace engine {

// Needs a current element: both callers return before this when RingVisible() is false.
FocusRing::Geometry FocusRing::Measure(Engine& engine, const QTransform& worldToDevice) {
    Geometry g;
    const Element* e = engine.Input().Navigator().Current();
    // Starting inside out lets the first corner set all four limits; a rotated element gets its
    // upright bounding box.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Vector2& c : e->GetWorldCorners()) {
        const QPointF d = worldToDevice.map(QPointF(c.x, c.y));
        x0 = std::min(x0, d.x());
        y0 = std::min(y0, d.y());
        x1 = std::max(x1, d.x());
        y1 = std::max(y1, d.y());
    }
    // Device pixels per canvas unit, under rotation too. At 0.5 the gap is 9 pixels and the pens
    // are 7 and 4.
    const double k = std::hypot(worldToDevice.m11(), worldToDevice.m12());
    const double gap = GAP * k;
    g.outer = OUTER_WIDTH * k;
    g.inner = INNER_WIDTH * k;
    g.box = QRectF(QPointF(x0, y0), QPointF(x1, y1)).adjusted(-gap, -gap, gap, gap);
    // The ring follows the element's own outline: round for discs, pill or rounded corners for
    // buttons and cards.
    const double half = std::min(g.box.height(), g.box.width()) / 2;
    g.radius = std::min(half, design::radius::card * k);
    if (const auto* image = e->GetComponent<Image>()) {
        switch (image->Shape()) {
        case ImageShape::Circle: g.round = true; break;
        case ImageShape::Pill: g.radius = half; break;
        case ImageShape::RoundedRect: g.radius = std::min(half, image->CornerRadius() * k + gap); break;
        default: break;
        }
    }
    // At scale 1 the light stroke reaches 4 beyond the box and the dark one, centred there,
    // reaches 11, so 7 of dark stay visible.
    g.outerBox = g.box.adjusted(-g.inner / 2, -g.inner / 2, g.inner / 2, g.inner / 2);
    return g;
}

void FocusRing::Paint(Engine& engine, QPainter& p, const QTransform& worldToDevice, const QTransform& base) {
    if (!engine.Input().Navigator().RingVisible()) return;
    const Geometry g = Measure(engine, worldToDevice);
    p.save();
    // The geometry is already in device pixels; worldToDevice must not apply twice.
    p.setTransform(base);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(design::ink, g.outer, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (g.round) p.drawEllipse(g.outerBox);
    else p.drawRoundedRect(g.outerBox, g.radius + g.inner / 2, g.radius + g.inner / 2);
    p.setPen(QPen(design::accent, g.inner, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (g.round) p.drawEllipse(g.box);
    else p.drawRoundedRect(g.box, g.radius, g.radius);
    p.restore();
}

QRect FocusRing::ScreenBounds(Engine& engine) {
    if (!engine.Input().Navigator().RingVisible()) return {};
    // The canvas in virtual screen pixels, as the renderer maps it for a screenshot.
    const Rect vp = engine.MainCamera().PixelViewport(Screen::Width(), Screen::Height());
    // The viewport's y counts from the bottom, this rectangle's from the top.
    const QRectF device(vp.x, Screen::Height() - vp.y - vp.height, vp.width, vp.height);
    const double units = engine.CanvasScale();
    const Geometry g = Measure(engine, QTransform(units, 0, 0, -units, device.center().x(), device.center().y()));
    // Half the pen lies outside its centre line; 2 more pixels leave room for soft edges.
    const double pen = g.outer / 2 + 2;
    return g.outerBox.adjusted(-pen, -pen, pen, pen).toAlignedRect();
}

} // namespace engine
