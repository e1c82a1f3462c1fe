/*
 * Plain value arithmetic on pairs of doubles, with conversion to and from Qt points. The operators
 * return new values, and only the compound assignments change the vector in place.
 */
#pragma once

#include <QPointF>
#include <cmath>

namespace engine {

// A 2D vector in canvas units, y upwards (as every anchored position of the game is written).
struct Vector2 {
    double x = 0;
    double y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(double xIn, double yIn) : x(xIn), y(yIn) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(double s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(double s) const { return {x / s, y / s}; }
    // Component-wise product, as rect transform arithmetic needs it.
    constexpr Vector2 Scaled(Vector2 o) const { return {x * o.x, y * o.y}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(double s) { x *= s; y *= s; return *this; }
    // Compares exactly, without tolerance, so results that differ by rounding are unequal.
    constexpr bool operator==(const Vector2&) const = default;

    double Length() const { return std::hypot(x, y); }
    static double Distance(Vector2 a, Vector2 b) { return (a - b).Length(); }
    // t is not clamped: from 10 to 20, t = 1.5 gives 25, so overshooting easings pass through.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, double t) { return a + (b - a) * t; }
    // Copies the components as they are; y is not flipped for Qt's downward axis, so the caller
    // has to do that.
    QPointF ToPointF() const { return {x, y}; }
    static Vector2 FromPointF(QPointF p) { return {p.x(), p.y()}; }
};

constexpr Vector2 operator*(double s, Vector2 v) { return v * s; }

} // namespace engine
