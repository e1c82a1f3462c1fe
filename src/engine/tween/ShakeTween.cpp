/*
 * Draws a list of random offsets once, in Startup, then has Apply move the value in straight lines
 * from one to the next. Every loop replays the same list.
 */
#include "engine/tween/ShakeTween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

ShakeTween::ShakeTween(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter, double duration,
                       Options options, QRandomGenerator* random)
    : _getter(std::move(getter)), _setter(std::move(setter)), _options(options), _random(random) {
    SetDuration(duration);
    // Gives each shake an equal share of the time, in place of the base class's DEFAULT_EASE.
    SetEase(Ease::Linear);
}

void ShakeTween::Startup() {
    _start = _getter();
    // With vibrato 10 over 0.5 s this gives 5 shakes: 4 random points, at strengths 100, 80, 60
    // and 40 when fading from 100, then zero.
    const int shakes = std::max(2, int(_options.vibrato * Duration()));
    const double randomness = std::clamp(_options.randomness, 0.0, 180.0);
    QRandomGenerator& rng = _random ? *_random : *QRandomGenerator::global();
    _offsets.clear();
    _offsets.reserve(size_t(shakes));
    double angle = rng.bounded(360.0);
    for (int i = 0; i < shakes - 1; ++i) {
        // Turns back by half a circle, give or take the randomness: from 30 degrees with
        // randomness 90 to between -240 and -60.
        if (i > 0) angle = angle - 180.0 + (rng.bounded(2.0 * randomness) - randomness);
        const double magnitude = _options.fadeOut ? _options.strength * (1.0 - double(i) / shakes) : _options.strength;
        const double rad = angle * std::numbers::pi / 180.0;
        _offsets.push_back({std::cos(rad) * magnitude, std::sin(rad) * magnitude});
    }
    _offsets.push_back({0, 0});
}

void ShakeTween::Apply(int, double eased, double) {
    const int n = int(_offsets.size());
    const double x = std::clamp(eased, 0.0, 1.0) * n;
    // At eased 1, x equals n; the cap keeps the last segment, with local 1.
    const int segment = std::min(n - 1, int(std::floor(x)));
    const double local = x - segment;
    const Vector2 from = segment == 0 ? Vector2{0, 0} : _offsets[size_t(segment - 1)];
    Vector2 value = _start + Vector2::Lerp(from, _offsets[size_t(segment)], local);
    if (_options.snapping) value = {std::round(value.x), std::round(value.y)};
    _setter(value);
}

} // namespace engine
