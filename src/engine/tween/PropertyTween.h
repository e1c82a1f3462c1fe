#pragma once

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenMath.h"

#include <functional>
#include <optional>

namespace engine {

// A tween of one value reached through a getter and a setter (both check that the target is
// still alive before touching it).
template <class T>
class PropertyTween final : public TweenCore {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Turns the requested end into the real one once the start is known (shortest rotation).
    using EndAdjust = std::function<T(const T& start, const T& end)>;

    PropertyTween(Getter getter, Setter setter, T to, double duration)
        : _getter(std::move(getter)), _setter(std::move(setter)), _to(to), _start(to), _end(to) {
        SetDuration(duration);
    }

    void SetEndAdjust(EndAdjust adjust) { _adjust = std::move(adjust); }

    bool SetFrom(const TweenValue& value) override {
        const T* v = std::get_if<T>(&value);
        if (!v) return false;
        _from = *v;
        if (TargetAlive()) _setter(*v);
        return true;
    }

    T StartValue() const { return _start; }
    T EndValue() const { return _end; }

protected:
    void Startup() override {
        _start = _from ? *_from : _getter();
        _end = Relative() ? tweenmath::Add(_start, _to) : _to;
        if (_adjust) _end = _adjust(_start, _end);
    }

    void Apply(int loopIndex, double eased, double) override {
        T value = tweenmath::Lerp(_start, _end, eased);
        if (LoopKind() == LoopType::Incremental && loopIndex > 0)
            value = tweenmath::Add(value, tweenmath::Times(tweenmath::Sub(_end, _start), loopIndex));
        _setter(value);
    }

private:
    Getter _getter;
    Setter _setter;
    EndAdjust _adjust;
    T _to;
    T _start;
    T _end;
    std::optional<T> _from;
};

} // namespace engine
