#pragma once

#include "engine/tween/Sequence.h"
#include "engine/tween/ShakeTween.h"
#include "engine/tween/Tween.h"

#include <QRandomGenerator>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class CanvasGroup;
class Element;
class FrameClock;
class Graphic;
class Slider;

enum class RotateMode {
    Fast,          // the shortest way to the end angle (1440 from 0 does not turn at all)
    FastBeyond360, // exactly from the start angle to the end angle, whole turns included
    Relative,      // by the given angle from where it stands
};

// Owns every running tween, ticked once per frame. Tweens are keyed by their target and hold
// it weakly: killing by target, killing all and destroying a target mid-tween are all safe,
// also from inside a tween's own callbacks. Hiding an element does not stop its tweens.
class Tweens {
public:
    explicit Tweens(const FrameClock& clock);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // ---- Element properties (anchored position, size, scale, rotation, world path) ---------
    Tween AnchorPos(Element* element, Vector2 to, double duration);
    Tween AnchorPosX(Element* element, double to, double duration);
    Tween AnchorPosY(Element* element, double to, double duration);
    Tween SizeDelta(Element* element, Vector2 to, double duration);
    // The rect's size with the current anchors (width and height as drawn).
    Tween Size(Element* element, Vector2 to, double duration);
    Tween Height(Element* element, double to, double duration);
    Tween Width(Element* element, double to, double duration);
    Tween Scale(Element* element, double uniform, double duration);
    Tween Scale(Element* element, Vector2 to, double duration);
    Tween Rotate(Element* element, double z, double duration, RotateMode mode = RotateMode::Fast);
    // The world position of the pivot.
    Tween Move(Element* element, Vector2 world, double duration);
    Tween Path(Element* element, std::vector<Vector2> worldPoints, double duration, int subdivisions = 10,
               bool includeStart = true);
    Tween ShakeAnchorPos(Element* element, double duration, double strength = 100, int vibrato = 10,
                         double randomness = 90, bool snapping = false, bool fadeOut = true);

    // ---- Component properties --------------------------------------------------------------
    Tween Color(Graphic* graphic, const QColor& to, double duration);
    Tween Fade(Graphic* graphic, double alpha, double duration);
    Tween Fade(CanvasGroup* group, double alpha, double duration);
    Tween Value(Slider* slider, double to, double duration);

    // ---- Anything ----------------------------------------------------------------------------
    Tween To(const Object* target, std::function<double()> getter, std::function<void(double)> setter, double to,
             double duration);
    Tween To(const Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
             double duration);
    // Calls back after `delay` seconds of game time (a tween with nothing to animate).
    Tween DelayedCall(double delay, std::function<void()> callback, const Object* target = nullptr);
    Sequence CreateSequence(const Object* target = nullptr);

    // Adds a tween made elsewhere; the manager owns it from now on.
    Tween Add(std::shared_ptr<TweenCore> core);

    // ---- Control -----------------------------------------------------------------------------
    // Kills every tween aimed at `target` (those inside sequences too); with `complete` they
    // first jump to their end values and complete. Answers how many were killed.
    int Kill(const Object* target, bool complete = false);
    int KillById(const QString& id, bool complete = false);
    int KillAll(bool complete = false);
    // Drops every tween without a callback (engine shutdown).
    void KillAllSilently();
    bool IsTweening(const Object* target) const;
    // A tween that loops for ever (an idle bob, a spinning wheel) is aimed at `target`.
    bool IsLoopingForever(const Object* target) const;
    int ActiveCount() const;

    // Every tween jumps to its end state on its next update (tests, reduced motion); endless
    // ones show the end of one loop and hold.
    void SetInstant(bool instant) { _instant = instant; }
    bool Instant() const { return _instant; }

    // Reduced motion (the player's setting): every motion tween made from now on (moves, sizes,
    // scales, turns, paths, shakes) lands on its end value at once, after its delay; fades,
    // colours, slider values and delayed calls keep their times, and so do sequence intervals,
    // so the waits the game relies on are kept. Tweens already running are left as they are.
    void SetReducedMotion(bool reduced) { _reducedMotion = reduced; }
    bool ReducedMotion() const { return _reducedMotion; }

    // Seeds the generator behind shakes, so a shake repeats exactly.
    void SeedRandom(quint32 seed) { _random.seed(seed); }
    QRandomGenerator& Random() { return _random; }

    // The frame loop's tween phase.
    void Update(double deltaTime, double unscaledDeltaTime);

private:
    Tween Register(std::shared_ptr<TweenCore> core, const Object* target);
    Tween RegisterMotion(std::shared_ptr<TweenCore> core, const Object* target);
    void Purge();

    const FrameClock& _clock;
    std::vector<std::shared_ptr<TweenCore>> _tweens;
    QRandomGenerator _random;
    bool _instant = false;
    bool _reducedMotion = false;
    int _updating = 0;
};

} // namespace engine
