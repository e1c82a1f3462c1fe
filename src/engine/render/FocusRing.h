#pragma once

#include <QPainter>
#include <QRect>
#include <QTransform>

namespace engine {

class Engine;

// The keyboard focus ring: drawn over everything, around the focused element's box as it stands
// this frame (it follows moving elements). Two rings, dark outside and light inside, so it reads
// on the dark background and on white cards alike, whatever the colours around it.
class FocusRing {
public:
    // Ring widths and the gap around the element, in canvas units.
    static constexpr double OUTER_WIDTH = 14;
    static constexpr double INNER_WIDTH = 8;
    static constexpr double GAP = 18;

    // `worldToDevice` maps to device pixels; `base` is the painter's own transform under it.
    static void Paint(Engine& engine, QPainter& painter, const QTransform& worldToDevice, const QTransform& base = {});
    // The virtual screen pixels the ring covers now; empty while it is not shown.
    static QRect ScreenBounds(Engine& engine);

private:
    struct Geometry {
        QRectF box, outerBox;
        double radius = 0, outer = 0, inner = 0;
        bool round = false;
    };
    static Geometry Measure(Engine& engine, const QTransform& worldToDevice);
};

} // namespace engine
