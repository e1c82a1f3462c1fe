#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace engine {

// Soft shadows of rounded shapes, blurred once per size and kept: cards and popups draw the
// same shadow every frame.
class ShadowCache {
public:
    // A premultiplied image of the blurred shape in `color`, `blur` + 2 device pixels of
    // margin on every side around a `size` device-pixel shape with corner `radius`.
    // With `coarse`, the blur's own quarter-resolution picture (the same margins, in quarter
    // pixels), for drawing stretched: what a card whose size moves needs each frame.
    static QImage Get(QSizeF size, double radius, double blur, QColor color, bool coarse = false);
    static void Clear();
};

} // namespace engine
