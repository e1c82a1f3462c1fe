#pragma once

#include "engine/core/Waits.h"
#include "engine/tween/TweenCore.h"

#include <memory>

namespace engine {

// A handle to a tween. Holds it weakly: once the tween is over (completed or killed) and the
// manager let go of it, the handle is inactive and every setter is a no-op. Configure a tween
// right after creating it, in the same frame.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : _core(core) {}

    Tween& SetEase(Ease ease, double amplitudeOrOvershoot = -1, double period = -1);
    Tween& SetDelay(double seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetRelative(bool relative = true);
    Tween& SetTarget(const Object* target);
    Tween& SetId(const QString& id);
    // Runs on unscaled time: the slow-motion factor does not slow it.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    // Start from this value instead of the current one; the target jumps there at once.
    Tween& From(double value);
    Tween& From(Vector2 value);
    Tween& From(const QColor& value);

    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();

    // Neither completed nor killed.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    double Duration() const;
    double Elapsed() const;
    std::shared_ptr<TweenCore> Core() const { return _core.lock(); }

protected:
    std::weak_ptr<TweenCore> _core;
};

// `co_await tween` in a routine: goes on once the tween completed or was killed.
inline WaitUntil operator co_await(const Tween& tween) {
    return WaitUntil([tween] { return !tween.IsActive(); });
}

} // namespace engine
