#include "engine/core/Camera.h"

#include <algorithm>

namespace engine {

void Camera::SetViewport(Rect viewport) {
    // Fractions outside [0, 1] would put the canvas off the screen; keep it on.
    const double x = std::clamp(viewport.x, 0.0, 1.0);
    const double y = std::clamp(viewport.y, 0.0, 1.0);
    const double w = std::clamp(viewport.width, 0.0, 1.0 - x);
    const double h = std::clamp(viewport.height, 0.0, 1.0 - y);
    _viewport = Rect(x, y, w, h);
}

Rect Camera::PixelViewport(int screenWidth, int screenHeight) const {
    return Rect(_viewport.x * screenWidth, _viewport.y * screenHeight, _viewport.width * screenWidth,
                _viewport.height * screenHeight);
}

} // namespace engine
