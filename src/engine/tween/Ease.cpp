/*
 * Turns the engine's ease values into configured Qt easing curves, and lists and names them.
 * MakeEasingCurve picks the Qt type through ToQt and sets the extra parameters for the back and
 * elastic families; EvaluateEase samples such a curve at one point. The switch, the name table and
 * the list are written out by hand, so a new ease has to be added to each of them as well as to
 * the enum.
 */
#include "engine/tween/Ease.h"

namespace engine {

namespace {

QEasingCurve::Type ToQt(Ease e) {
    switch (e) {
    case Ease::Linear: return QEasingCurve::Linear;
    case Ease::InSine: return QEasingCurve::InSine;
    case Ease::OutSine: return QEasingCurve::OutSine;
    case Ease::InOutSine: return QEasingCurve::InOutSine;
    case Ease::InQuad: return QEasingCurve::InQuad;
    case Ease::OutQuad: return QEasingCurve::OutQuad;
    case Ease::InOutQuad: return QEasingCurve::InOutQuad;
    case Ease::InCubic: return QEasingCurve::InCubic;
    case Ease::OutCubic: return QEasingCurve::OutCubic;
    case Ease::InOutCubic: return QEasingCurve::InOutCubic;
    case Ease::InQuart: return QEasingCurve::InQuart;
    case Ease::OutQuart: return QEasingCurve::OutQuart;
    case Ease::InOutQuart: return QEasingCurve::InOutQuart;
    case Ease::InQuint: return QEasingCurve::InQuint;
    case Ease::OutQuint: return QEasingCurve::OutQuint;
    case Ease::InOutQuint: return QEasingCurve::InOutQuint;
    case Ease::InExpo: return QEasingCurve::InExpo;
    case Ease::OutExpo: return QEasingCurve::OutExpo;
    case Ease::InOutExpo: return QEasingCurve::InOutExpo;
    case Ease::InCirc: return QEasingCurve::InCirc;
    case Ease::OutCirc: return QEasingCurve::OutCirc;
    case Ease::InOutCirc: return QEasingCurve::InOutCirc;
    case Ease::InElastic: return QEasingCurve::InElastic;
    case Ease::OutElastic: return QEasingCurve::OutElastic;
    case Ease::InOutElastic: return QEasingCurve::InOutElastic;
    case Ease::InBack: return QEasingCurve::InBack;
    case Ease::OutBack: return QEasingCurve::OutBack;
    case Ease::InOutBack: return QEasingCurve::InOutBack;
    case Ease::InBounce: return QEasingCurve::InBounce;
    case Ease::OutBounce: return QEasingCurve::OutBounce;
    case Ease::InOutBounce: return QEasingCurve::InOutBounce;
    }
    // Reached only by a value that is none of the enumerators; the result matches DEFAULT_EASE.
    return QEasingCurve::OutQuad;
}

// These two tests decide what the shared amplitudeOrOvershoot argument means; for the other eases
// it is ignored, and so is the period.
bool IsElastic(Ease e) { return e == Ease::InElastic || e == Ease::OutElastic || e == Ease::InOutElastic; }
bool IsBack(Ease e) { return e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack; }

} // namespace

QEasingCurve MakeEasingCurve(Ease ease, double amplitudeOrOvershoot, double period) {
    QEasingCurve curve(ToQt(ease));
    if (IsBack(ease)) {
        // Zero is a real setting here, not a request for the default: InBack with overshoot 0 is
        // plain t * t * t, while -1 gives 1.70158.
        curve.setOvershoot(amplitudeOrOvershoot >= 0 ? amplitudeOrOvershoot : DEFAULT_OVERSHOOT);
    } else if (IsElastic(ease)) {
        curve.setAmplitude(amplitudeOrOvershoot >= 0 ? amplitudeOrOvershoot : DEFAULT_ELASTIC_AMPLITUDE);
        // A zero period would divide by zero inside the curve.
        curve.setPeriod(period > 0 ? period : DEFAULT_ELASTIC_PERIOD);
    }
    return curve;
}

// Builds a new curve on each call, so code that samples one ease many times does better to keep
// the result of MakeEasingCurve. Qt clamps t to 0..1, but the result may still leave that range
// for back and elastic eases.
double EvaluateEase(Ease ease, double t, double amplitudeOrOvershoot, double period) {
    return MakeEasingCurve(ease, amplitudeOrOvershoot, period).valueForProgress(t);
}

QString EaseName(Ease ease) {
    // Indexed by the enum's numeric value, so the order must be that of the enum: InQuad is 4 and
    // finds the fifth entry. The index is not checked, so the argument must be a declared
    // enumerator.
    static const char* const names[] = {
        "Linear",    "InSine",    "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
        "InCubic",   "OutCubic",  "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
        "OutQuint",  "InOutQuint", "InExpo",    "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InElastic", "OutElastic", "InOutElastic", "InBack",    "OutBack",    "InOutBack",
        "InBounce",  "OutBounce", "InOutBounce"};
    return QString::fromLatin1(names[int(ease)]);
}

const std::vector<Ease>& AllEases() {
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // until the program ends.
    static const std::vector<Ease> all = {
        Ease::Linear,    Ease::InSine,     Ease::OutSine,      Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
        Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
        Ease::InOutQuart, Ease::InQuint,   Ease::OutQuint,     Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
        Ease::InOutExpo, Ease::InCirc,     Ease::OutCirc,      Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
        Ease::InOutElastic, Ease::InBack,  Ease::OutBack,      Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
        Ease::InOutBounce};
    return all;
}

} // namespace engine
