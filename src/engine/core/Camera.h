#pragma once

#include "engine/core/Rect.h"

#include <QColor>

namespace engine {

// The camera that shows the canvas: its viewport in fractions of the screen (origin at the
// bottom-left, as the safe-area fitting sets it) and the colour of everything outside it.
class Camera {
public:
    Rect Viewport() const { return _viewport; }
    void SetViewport(Rect viewport);
    QColor BackgroundColor() const { return _background; }
    void SetBackgroundColor(QColor color) { _background = color; }

    // The viewport in screen pixels, y upwards.
    Rect PixelViewport(int screenWidth, int screenHeight) const;

private:
    Rect _viewport{0, 0, 1, 1};
    QColor _background{Qt::black};
};

} // namespace engine
