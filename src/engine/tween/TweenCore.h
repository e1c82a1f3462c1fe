#pragma once

#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/tween/Ease.h"

#include <QColor>
#include <QEasingCurve>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

namespace engine {

enum class LoopType {
    Restart,     // every loop starts again from the start value
    Yoyo,        // every other loop plays backwards
    Incremental, // every loop continues from where the last ended
};

using TweenValue = std::variant<double, Vector2, QColor>;

// One running animation: a position in time (including its delay) turned into a loop index
// and an eased progress, which the subclass applies to its property. The Tweens manager owns
// top-level tweens; a sequence owns the tweens put into it.
class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    TweenCore();
    virtual ~TweenCore();
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // ---- Configuration (before the tween starts playing) -----------------------------------
    void SetDuration(double seconds) { _duration = seconds < 0 ? 0 : seconds; }
    void SetEase(Ease ease, double amplitudeOrOvershoot = -1, double period = -1);
    void SetDelay(double seconds) { _delay = seconds < 0 ? 0 : seconds; }
    void SetLoops(int loops, LoopType type);
    void SetRelative(bool relative) { _relative = relative; }
    void SetTarget(const Object* target);
    void SetId(const QString& id) { _id = id; }
    void SetIgnoreTimeScale(bool ignore) { _ignoreTimeScale = ignore; }
    // An explicit start value, applied at once. False when the value's type does not fit.
    virtual bool SetFrom(const TweenValue& value);
    // A tween that moves, scales, turns or shakes something (not a fade, a colour or a value).
    void SetMotion(bool motion) { _motion = motion; }
    bool IsMotion() const { return _motion; }
    // With reduced motion a motion tween plays in no time: it lands on its end value when its
    // delay is over, so whatever waits on it goes on in the same order, only sooner.
    void SetReduced(bool reduced) { _reduced = reduced; }
    bool IsReduced() const { return _reduced; }

    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;
    std::function<void()> onKill;

    // ---- State -----------------------------------------------------------------------------
    double Duration() const { return LoopDuration(); }
    double Delay() const { return _delay; }
    int Loops() const { return _loops; }
    LoopType LoopKind() const { return _loopType; }
    double Elapsed() const { return _elapsed; }
    bool IsKilled() const { return _killed; }
    bool IsCompleted() const { return _completed; }
    bool IsStarted() const { return _started; }
    bool IsPaused() const { return _paused; }
    void SetPaused(bool paused) { _paused = paused; }
    bool IsSequenced() const { return _sequenced; }
    bool IgnoresTimeScale() const { return _ignoreTimeScale; }
    const void* TargetKey() const { return _targetKey; }
    const QString& Id() const { return _id; }
    bool HasTarget() const { return _hasTarget; }
    // False once the target died; a sequence also dies with any target of its tweens.
    virtual bool TargetAlive() const;
    // Delay plus all loops; an endless tween counts one loop inside a sequence.
    double Span() const;

    // ---- Playback --------------------------------------------------------------------------
    // Puts the tween at `position` seconds since it was created (delay included), applying
    // the value and firing start, step, update and complete callbacks that it passes.
    void GotoPosition(double position);
    // Advances by `dt`; an endless tween in instant mode parks at the end of its first loop.
    void Advance(double dt, bool instant);
    // Jumps to the end (the end of the current loop for an endless tween) and completes.
    void CompleteNow();
    // Stops where it stands; with `complete` it first jumps to the end. Fires onKill once.
    void Kill(bool complete);

    std::uint64_t createdFrame = 0;

protected:
    virtual double LoopDuration() const { return _reduced ? 0.0 : _duration; }
    // Reads the start value: called once, when the tween first reaches its delay's end.
    virtual void Startup() {}
    // Applies the value for `eased` progress of loop `loopIndex`; `progress` is un-eased.
    virtual void Apply(int loopIndex, double eased, double progress) = 0;
    // A sequence calls this when its loop restarts, to rewind its items.
    virtual void OnLoopChanged(int /*fromLoop*/, int /*toLoop*/) {}
    // True for a sequence: it keeps its own linear ease by default.
    bool Relative() const { return _relative; }

    void ApplyAt(int loopIndex, double progress);

private:
    friend class SequenceCore;
    friend class Tweens;

    double _duration = 0;
    double _delay = 0;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    QEasingCurve _curve;
    bool _relative = false;
    bool _ignoreTimeScale = false;
    bool _hasTarget = false;
    WeakRef<const Object> _target;
    const void* _targetKey = nullptr;
    QString _id;

    double _elapsed = 0;
    int _completedLoops = 0;
    int _lastLoop = -1;
    bool _started = false;
    bool _completed = false;
    bool _killed = false;
    bool _paused = false;
    bool _sequenced = false;
    bool _parked = false;
    bool _motion = false;
    bool _reduced = false;
};

} // namespace engine
