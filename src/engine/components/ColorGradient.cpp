/*
 * Evaluates colour and opacity as two separate tracks, each with its own keys and times, and joins
 * them at the end. Both tracks are sorted once in the constructor, which the search in Evaluate
 * relies on. Times outside a track take its nearest end key.
 */
#include "engine/components/ColorGradient.h"

#include <algorithm>

namespace engine {

ColorGradient::ColorGradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas)
    : _colors(std::move(colors)), _alphas(std::move(alphas)) {
    std::stable_sort(_colors.begin(), _colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(_alphas.begin(), _alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

// The alpha inside the given colour has no effect, because Evaluate overwrites it from the alpha
// track. Fade from 1 to 0 gives opacity 0.75 at time 0.25.
ColorGradient ColorGradient::Fade(QColor color, double headAlpha, double tailAlpha) {
    return ColorGradient({{0, color}, {1, color}}, {{0, headAlpha}, {1, tailAlpha}});
}

QColor ColorGradient::Evaluate(double t) const {
    // Without colour keys the result is white, and without alpha keys it is opaque.
    QColor rgb = Qt::white;
    if (!_colors.empty()) {
        if (t <= _colors.front().time) rgb = _colors.front().color;
        else if (t >= _colors.back().time) rgb = _colors.back().color;
        else {
            for (size_t i = 1; i < _colors.size(); ++i) {
                // The first key at or after t closes the segment, so the key before it is the
                // start.
                if (t <= _colors[i].time) {
                    const auto& a = _colors[i - 1];
                    const auto& b = _colors[i];
                    const double k = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1;
                    rgb = QColor::fromRgbF(float(a.color.redF() + (b.color.redF() - a.color.redF()) * k),
                                           float(a.color.greenF() + (b.color.greenF() - a.color.greenF()) * k),
                                           float(a.color.blueF() + (b.color.blueF() - a.color.blueF()) * k));
                    break;
                }
            }
        }
    }
    double alpha = 1;
    if (!_alphas.empty()) {
        if (t <= _alphas.front().time) alpha = _alphas.front().alpha;
        else if (t >= _alphas.back().time) alpha = _alphas.back().alpha;
        else {
            for (size_t i = 1; i < _alphas.size(); ++i) {
                if (t <= _alphas[i].time) {
                    const auto& a = _alphas[i - 1];
                    const auto& b = _alphas[i];
                    const double k = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1;
                    alpha = a.alpha + (b.alpha - a.alpha) * k;
                    break;
                }
            }
        }
    }
    // Alpha keys may lie outside 0 to 1: they are interpolated as given and only the result is
    // clamped. Keys 2 at time 0 and 0 at time 1 stay opaque until 0.5.
    rgb.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return rgb;
}

} // namespace engine
