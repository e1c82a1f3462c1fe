#include "engine/core/Screen.h"

#include <algorithm>

namespace engine {

void Screen::Configure(int width, int height, QMarginsF insets) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    // Insets that eat the whole screen are clamped so the safe area never turns negative.
    const double l = std::clamp(insets.left(), 0.0, double(_width));
    const double r = std::clamp(insets.right(), 0.0, double(_width) - l);
    const double t = std::clamp(insets.top(), 0.0, double(_height));
    const double b = std::clamp(insets.bottom(), 0.0, double(_height) - t);
    _insets = QMarginsF(l, t, r, b);
    _safeArea = Rect(l, b, _width - l - r, _height - t - b);
}

} // namespace engine
