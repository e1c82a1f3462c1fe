#pragma once

#include <QColor>
#include <vector>

namespace engine {

// Colour keys and alpha keys over 0..1, blended linearly: a trail's colour from head to tail.
class ColorGradient {
public:
    struct ColorKey {
        double time;
        QColor color;
    };
    struct AlphaKey {
        double time;
        double alpha;
    };
    ColorGradient() = default;
    ColorGradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    // One colour fading from `headAlpha` to `tailAlpha`.
    static ColorGradient Fade(QColor color, double headAlpha, double tailAlpha);

    QColor Evaluate(double time) const;

private:
    std::vector<ColorKey> _colors;
    std::vector<AlphaKey> _alphas;
};

} // namespace engine
