#pragma once

#include "engine/core/Vector2.h"

#include <vector>

namespace engine {

// A Catmull-Rom spline through the given points, walked at constant speed: each segment is
// measured in `subdivisions` pieces, and a fraction of the whole length maps to the point
// that far along the curve.
class CatmullRomPath {
public:
    CatmullRomPath(std::vector<Vector2> points, int subdivisions);

    Vector2 PointAt(double fraction) const;
    double Length() const { return _cumulative.empty() ? 0 : _cumulative.back(); }
    const std::vector<Vector2>& Points() const { return _points; }

    // The spline itself: segment i (from point i to i+1) at parameter u in [0, 1].
    Vector2 Evaluate(int segment, double u) const;

private:
    std::vector<Vector2> _points;
    int _subdivisions;
    std::vector<double> _cumulative; // length at each sample, sample k = segment k / s, u = (k % s) / s
};

} // namespace engine
