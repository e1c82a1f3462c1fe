/*
 * Sorts the keys once by time, then finds the pair around the requested time and interpolates
 * between them; a curve without keys gives 1.
 */
#include "engine/components/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Key> keys) : _keys(std::move(keys)) {
    // Equal times keep their given order, so two inner keys at 0.5 form a step: the first value at
    // 0.5, the second just after.
    std::stable_sort(_keys.begin(), _keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

double AnimationCurve::Evaluate(double t) const {
    if (_keys.empty()) return 1;
    if (t <= _keys.front().time) return _keys.front().value;
    if (t >= _keys.back().time) return _keys.back().value;
    for (size_t i = 1; i < _keys.size(); ++i) {
        if (t <= _keys[i].time) {
            const Key& a = _keys[i - 1];
            const Key& b = _keys[i];
            const double span = b.time - a.time;
            // Keys (0, 2) and (1, 4) give 2.5 at time 0.25.
            return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
        }
    }
    return _keys.back().value;
}

} // namespace engine
