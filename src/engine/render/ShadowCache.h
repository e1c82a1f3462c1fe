#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

#include "engine/render/ImageBlit.h"

namespace engine {

// Soft shadows of rounded shapes, blurred once per size and kept while an element draws them:
// cards and popups draw the same shadow every frame.
class ShadowCache {
public:
    // A premultiplied image of the blurred shape in `color`, `blur` + 2 device pixels of
    // margin on every side around a `size` device-pixel shape with corner `radius`; kept with
    // its straight middle once (a card's shadow is mostly alike rows and columns).
    static StretchedImage Get(QSizeF size, double radius, double blur, QColor color);
    // The same shadow as the window draws it at rest: the blur's coarse picture filtered up
    // (bilinear), compact from the start. Within a few levels of Get's, and made many times
    // faster: only its corners and one middle row and column are worked out.
    static StretchedImage GetFiltered(QSizeF size, double radius, double blur, QColor color);
    // The same shadow whole, for a stretched draw (an element whose size moves) or a turned one.
    static QImage GetWhole(QSizeF size, double radius, double blur, QColor color);
    // The blur's own quarter-resolution picture (the same margins, in quarter pixels), for
    // drawing stretched: what a card whose size moves needs each frame in the window.
    static QImage GetCoarse(QSizeF size, double radius, double blur, QColor color);
    static constexpr int DOWN = 4;
    static void Clear();
    static qsizetype CachedBytes();
    // Of the shadows no element draws now, the most recent are kept up to this: a card whose
    // size is tweened makes a new shadow every frame.
    static constexpr qsizetype CACHE_BUDGET = 1024 * 1024;
    // Lets the shadows no element draws go, beyond a small budget of the most recent.
    static void Trim();
};

} // namespace engine
