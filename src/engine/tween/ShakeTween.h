#pragma once

#include "engine/tween/TweenCore.h"

#include <QRandomGenerator>
#include <functional>
#include <vector>

namespace engine {

// Shakes a 2D value around where it stands: `vibrato` shakes per second, each a jump to a
// point `strength` away in a direction that bounces back from the last one (deviating by up
// to `randomness` degrees), shrinking to nothing over the duration when `fadeOut`, and ending
// back at the start. The points are drawn when the shake starts, from the given generator, so a
// seeded generator repeats a shake exactly.
class ShakeTween final : public TweenCore {
public:
    struct Options {
        double strength = 100;
        int vibrato = 10;
        double randomness = 90;
        bool snapping = false;
        bool fadeOut = true;
    };

    ShakeTween(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter, double duration,
               Options options, QRandomGenerator* random);

    const std::vector<Vector2>& Offsets() const { return _offsets; }

protected:
    void Startup() override;
    void Apply(int loopIndex, double eased, double progress) override;

private:
    std::function<Vector2()> _getter;
    std::function<void(const Vector2&)> _setter;
    Options _options;
    QRandomGenerator* _random;
    Vector2 _start;
    std::vector<Vector2> _offsets; // the points after each shake; the last is zero
};

} // namespace engine
