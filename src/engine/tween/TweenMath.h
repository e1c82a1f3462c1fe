/*
 * Gives numbers, points and colours one set of overloads for blending and arithmetic, so that code
 * templated on the value type can use the same names for each, and adds a helper for angles.
 */
#pragma once

#include "engine/core/Vector2.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace engine::tweenmath {

// t is not clamped here, so an ease that overshoots 1 carries the value past b.
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline Vector2 Lerp(Vector2 a, Vector2 b, double t) { return Vector2::Lerp(a, b, t); }
// Colours blend per channel in sRGB, alpha included; overshooting eases are clamped.
inline QColor Lerp(const QColor& a, const QColor& b, double t) {
    auto mix = [t](float x, float y) { return std::clamp(double(x) + (double(y) - double(x)) * t, 0.0, 1.0); };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

inline double Add(double a, double b) { return a + b; }
inline Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
// Colours take no part in offsets: Add, Sub and Times return the first colour unchanged.
inline QColor Add(const QColor& a, const QColor&) { return a; }
inline double Sub(double a, double b) { return a - b; }
inline Vector2 Sub(Vector2 a, Vector2 b) { return a - b; }
inline QColor Sub(const QColor& a, const QColor&) { return a; }
inline double Times(double a, double k) { return a * k; }
inline Vector2 Times(Vector2 a, double k) { return a * k; }
inline QColor Times(const QColor& a, double) { return a; }

// The smallest signed turn from `from` to `to`, in (-180, 180].
inline double ShortestDelta(double from, double to) {
    // fmod keeps the sign and stays within 360 either way, so one correction is enough: 350 to 10
    // gives -340, then 20.
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

} // namespace engine::tweenmath
