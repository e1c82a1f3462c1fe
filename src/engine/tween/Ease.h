#pragma once

#include <QEasingCurve>
#include <QString>
#include <vector>

namespace engine {

// The game's ease names. Each maps onto QEasingCurve's Penner equations.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;
// Back eases overshoot by this much unless told otherwise (Penner's 10 %).
inline constexpr double DEFAULT_OVERSHOOT = 1.70158;
// Elastic eases: QEasingCurve's defaults, in fractions of the tween's duration.
inline constexpr double DEFAULT_ELASTIC_AMPLITUDE = 1.0;
inline constexpr double DEFAULT_ELASTIC_PERIOD = 0.3;

// The curve for an ease. `amplitudeOrOvershoot` is the overshoot of back eases or the
// amplitude of elastic ones; `period` only matters to elastic ones. Negative means default.
QEasingCurve MakeEasingCurve(Ease ease, double amplitudeOrOvershoot = -1, double period = -1);
double EvaluateEase(Ease ease, double t, double amplitudeOrOvershoot = -1, double period = -1);

QString EaseName(Ease ease);
// All eases, for tables and tests.
const std::vector<Ease>& AllEases();

} // namespace engine
