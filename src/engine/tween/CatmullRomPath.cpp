/*
 * Finds positions on a smooth curve by distance travelled, so equal steps of the fraction cover
 * nearly equal lengths. The constructor samples each segment through Evaluate and sums the
 * straight distances between samples. PointAt searches that table, then calls Evaluate with the
 * segment and parameter it found.
 */
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>

namespace engine {

CatmullRomPath::CatmullRomPath(std::vector<Vector2> points, int subdivisions)
    : _points(std::move(points)), _subdivisions(std::max(1, subdivisions)) {
    // With fewer than two points the table stays empty and Length is 0; PointAt answers those
    // cases before it reads the table.
    if (_points.size() < 2) return;
    const int segments = int(_points.size()) - 1;
    _cumulative.reserve(size_t(segments * _subdivisions + 1));
    _cumulative.push_back(0);
    Vector2 previous = _points.front();
    for (int s = 0; s < segments; ++s) {
        for (int k = 1; k <= _subdivisions; ++k) {
            const Vector2 p = Evaluate(s, double(k) / _subdivisions);
            _cumulative.push_back(_cumulative.back() + Vector2::Distance(previous, p));
            previous = p;
        }
    }
}

Vector2 CatmullRomPath::Evaluate(int segment, double u) const {
    const int n = int(_points.size());
    const Vector2 p1 = _points[size_t(segment)];
    const Vector2 p2 = _points[size_t(segment + 1)];
    // The ends get mirrored control points, so the curve leaves and enters them straight.
    const Vector2 p0 = segment > 0 ? _points[size_t(segment - 1)] : p1 * 2 - p2;
    const Vector2 p3 = segment + 2 < n ? _points[size_t(segment + 2)] : p2 * 2 - p1;
    const double u2 = u * u;
    const double u3 = u2 * u;
    // The terms reduce to p1 at u = 0 and to p2 at u = 1, so neighbouring segments meet in the
    // given points.
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5;
}

Vector2 CatmullRomPath::PointAt(double fraction) const {
    if (_points.empty()) return {};
    if (_points.size() == 1) return _points.front();
    const double total = Length();
    if (total <= 0) return _points.front();
    // Overshooting eases may ask beyond the ends: follow the end segments' curves out.
    const int segments = int(_points.size()) - 1;
    if (fraction <= 0) {
        const double firstLen = _cumulative[size_t(_subdivisions)];
        return Evaluate(0, firstLen > 0 ? fraction * total / firstLen : 0);
    }
    if (fraction >= 1) {
        // The overshoot is measured in lengths of the last segment: with a total of 10, a last
        // segment of 4 and a fraction of 1.1, u is 1 + 1 / 4 = 1.25.
        const double lastLen = total - _cumulative[_cumulative.size() - 1 - size_t(_subdivisions)];
        return Evaluate(segments - 1, 1 + (lastLen > 0 ? (fraction - 1) * total / lastLen : 0));
    }
    const double want = fraction * total;
    const auto it = std::lower_bound(_cumulative.begin(), _cumulative.end(), want);
    const size_t hi = size_t(std::max<long>(1, it - _cumulative.begin()));
    const size_t lo = hi - 1;
    const double span = _cumulative[hi] - _cumulative[lo];
    const double local = span > 0 ? (want - _cumulative[lo]) / span : 0;
    const double sampleParam = double(lo) + local; // in samples
    // With 4 subdivisions, sample position 5.5 is segment 1 at u = (5.5 - 4) / 4 = 0.375. The
    // clamp keeps the end of the last segment in that segment, at u = 1.
    const int segment = std::min(segments - 1, int(sampleParam / _subdivisions));
    const double u = (sampleParam - segment * _subdivisions) / _subdivisions;
    return Evaluate(segment, u);
}

} // namespace engine
