/*
 * Holds a rectangle as a corner plus a size and derives the far edges, centre and hit test from
 * them on each call, so changing a field needs no other update.
 */
#pragma once

#include "engine/core/Vector2.h"

#include <algorithm>

namespace engine {

// An axis-aligned rectangle with y upwards: (x, y) is the bottom-left corner.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr Rect() = default;
    constexpr Rect(double xIn, double yIn, double w, double h) : x(xIn), y(yIn), width(w), height(h) {}

    constexpr double XMin() const { return x; }
    constexpr double YMin() const { return y; }
    constexpr double XMax() const { return x + width; }
    constexpr double YMax() const { return y + height; }
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    // All four edges count as inside, so a point on an edge shared by two rectangles is in both. A
    // negative width or height contains nothing.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= XMin() && p.x <= XMax() && p.y >= YMin() && p.y <= YMax();
    }
    constexpr bool operator==(const Rect&) const = default;

    // Corners are not reordered: x from 5 to 2 gives width -3.
    static constexpr Rect FromMinMax(Vector2 mn, Vector2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
};

} // namespace engine
