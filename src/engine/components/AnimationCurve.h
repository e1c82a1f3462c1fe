#pragma once

#include <vector>

namespace engine {

// A curve through keys (time, value), linear between keys and flat beyond the ends: the
// width of a trail from its head (time 0) to its tail (time 1).
class AnimationCurve {
public:
    struct Key {
        double time;
        double value;
    };
    AnimationCurve() = default;
    AnimationCurve(std::vector<Key> keys);
    static AnimationCurve Constant(double value) { return AnimationCurve({{0, value}, {1, value}}); }
    static AnimationCurve Linear(double from, double to) { return AnimationCurve({{0, from}, {1, to}}); }

    double Evaluate(double time) const;
    const std::vector<Key>& Keys() const { return _keys; }

private:
    std::vector<Key> _keys;
};

} // namespace engine
