/*
 * Turns a position in seconds into a loop index and a progress, shapes the progress with the
 * easing curve and hands the result to the subclass through Apply. GotoPosition does the main
 * work, and Advance, CompleteNow and Kill lead to it. Startup runs before the first Apply, once
 * the delay is over. Callbacks may kill the tween, which is why _killed is tested again partway
 * through the methods.
 */
#include "engine/tween/TweenCore.h"

#include <cmath>
#include <limits>

namespace engine {

TweenCore::TweenCore() : _curve(MakeEasingCurve(DEFAULT_EASE)) {}

TweenCore::~TweenCore() = default;

void TweenCore::SetEase(Ease ease, double amplitudeOrOvershoot, double period) {
    _curve = MakeEasingCurve(ease, amplitudeOrOvershoot, period);
}

void TweenCore::SetLoops(int loops, LoopType type) {
    _loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    _loopType = type;
}

void TweenCore::SetTarget(const Object* target) {
    // A weak reference gives null both for no target and for a dead one; the flag tells the two
    // apart.
    _hasTarget = target != nullptr;
    _target = WeakRef<const Object>(target);
    _targetKey = target;
}

bool TweenCore::SetFrom(const TweenValue&) { return false; }

bool TweenCore::TargetAlive() const { return !_hasTarget || _target.Get() != nullptr; }

double TweenCore::Span() const {
    // Delay 0.5 and duration 2 give 6.5 for 3 loops and 2.5 for an endless tween.
    const int loops = _loops < 0 ? 1 : _loops;
    return _delay + LoopDuration() * loops;
}

void TweenCore::ApplyAt(int loopIndex, double progress) {
    // The mirroring comes before the easing, so the way back retraces the same curve: loop 1 at
    // 0.25 shows what loop 0 showed at 0.75.
    const bool backwards = _loopType == LoopType::Yoyo && (loopIndex % 2) == 1;
    const double p = backwards ? 1.0 - progress : progress;
    Apply(loopIndex, _curve.valueForProgress(p), p);
}

void TweenCore::GotoPosition(double position) {
    if (_killed) return;
    if (!TargetAlive()) {
        // The target died: end quietly, no completion.
        _killed = true;
        // Unlike Kill, this fires no onKill.
        return;
    }
    _elapsed = position;
    if (position < _delay) {
        // Only a sequence moves a tween backwards: show the start again.
        if (_started) {
            if (_lastLoop != 0) OnLoopChanged(_lastLoop, 0);
            _lastLoop = 0;
            ApplyAt(0, 0.0);
        }
        _completedLoops = 0;
        _completed = false;
        return;
    }
    if (!_started) {
        _started = true;
        Startup();
        if (onStart) onStart();
        if (_killed) return;
    }
    const bool endless = _loops < 0 && !_sequenced;
    const int loops = _loops < 0 ? 1 : _loops;
    const double d = LoopDuration();
    const double local = position - _delay;

    int loopIndex;
    double progress;
    bool done;
    // There is no length to divide by, so this goes straight to the end of the last loop. An
    // endless tween stays at loop 0, progress 1, without completing.
    if (d <= 0) {
        loopIndex = loops - 1;
        progress = 1.0;
        done = !endless;
    } else {
        // With delay 1, duration 2 and 3 loops, position 4.5 gives local 3.5: loop 1 at progress
        // 0.75.
        loopIndex = int(std::floor(local / d));
        done = !endless && loopIndex >= loops;
        progress = local / d - loopIndex;
    }
    const int target = done ? loops : loopIndex;
    // Finish every loop passed since the last call, in order.
    while (_completedLoops < target) {
        if (_lastLoop != _completedLoops) OnLoopChanged(_lastLoop, _completedLoops);
        _lastLoop = _completedLoops;
        ApplyAt(_completedLoops, 1.0);
        ++_completedLoops;
        if (onStepComplete) onStepComplete();
        if (_killed) return;
    }
    // After a move backwards, the loops ahead count again and fire onStepComplete again when
    // replayed.
    if (_completedLoops > target) _completedLoops = target;
    if (done) {
        if (_lastLoop != loops - 1) {
            OnLoopChanged(_lastLoop, loops - 1);
            _lastLoop = loops - 1;
            ApplyAt(loops - 1, 1.0);
        }
        if (!_completed) {
            _completed = true;
            if (onUpdate) onUpdate();
            if (onComplete) onComplete();
        }
        return;
    }
    _completed = false;
    if (_lastLoop != loopIndex) OnLoopChanged(_lastLoop, loopIndex);
    _lastLoop = loopIndex;
    ApplyAt(loopIndex, progress);
    if (onUpdate) onUpdate();
}

void TweenCore::Advance(double dt, bool instant) {
    if (_killed || _paused || _parked) return;
    if (!instant) {
        GotoPosition(_elapsed + dt);
        return;
    }
    if (_loops < 0) {
        // An endless animation has no end state: show the end of one loop and hold it.
        GotoPosition(_delay + LoopDuration() * 0.999999);
        // The position above stops just short of the end so that the loop is not counted as
        // finished; this shows the exact end value.
        if (!_killed) ApplyAt(0, 1.0);
        _parked = true;
        return;
    }
    GotoPosition(Span());
}

void TweenCore::CompleteNow() {
    if (_killed) return;
    if (_loops < 0 && !_sequenced) {
        if (!_started) GotoPosition(_delay);
        if (_killed) return;
        // For an odd Yoyo loop this is the start value, since ApplyAt mirrors it.
        ApplyAt(_completedLoops, 1.0);
        if (!_completed) {
            _completed = true;
            if (onComplete) onComplete();
        }
        return;
    }
    GotoPosition(Span());
}

void TweenCore::Kill(bool complete) {
    if (_killed) return;
    if (complete) CompleteNow();
    // CompleteNow may already have ended the tween, through a callback or a dead target.
    if (_killed) return;
    _killed = true;
    if (onKill) {
        auto f = std::move(onKill);
        onKill = nullptr;
        f();
    }
}

} // namespace engine
