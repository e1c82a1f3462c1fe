#pragma once

#include <QPainter>
#include <QRectF>
#include <QTransform>

namespace engine {

class Engine;

// What a component sees when it draws. The painter's transform maps the element's own space
// with y downwards (rect's top-left at `rect.topLeft()`) to the device.
struct RenderContext {
    QPainter* painter = nullptr;
    Engine* engine = nullptr;
    QRectF rect;              // the element's rect, y downwards, relative to its pivot
    QTransform elementToDevice; // the element's space to device pixels
    QTransform worldToDevice; // world (y up) to the painter's coordinates, for world-space drawing such as trails
    double opacity = 1;       // accumulated canvas-group alpha
    double pixelScale = 1;    // device pixels per element unit (for caches of rasterised art)
    double screenScale = 1;   // device pixels per canvas unit: the pixelScale of an unscaled element
    double time = 0;          // unscaled seconds, for blinking carets
    bool snap = false;        // pictures may go to whole pixels (the window; screenshots stay exact)
};

} // namespace engine
