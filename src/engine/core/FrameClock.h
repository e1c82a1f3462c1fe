#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// The frame clock, advanced by Engine::Tick. Game time runs at the time scale (the slow-motion
// factor); unscaled time is the elapsed real time that WaitForSecondsRealtime counts.
//
// While the app's frame driver sleeps (nothing to animate or wait for), time goes on with the
// real clock when read, so a wait begun between frames counts from the moment it began.
class FrameClock {
public:
    double Time() const {
        CatchUp();
        return _time;
    }
    double DeltaTime() const { return _deltaTime; }
    double UnscaledTime() const {
        CatchUp();
        return _unscaledTime;
    }
    double UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    std::uint64_t FrameCount() const { return _frameCount; }
    double TimeScale() const { return _timeScale; }
    void SetTimeScale(double scale) {
        CatchUp();
        _timeScale = scale < 0 ? 0 : scale;
    }

    void BeginFrame(double unscaledDelta) {
        ++_frameCount;
        _unscaledDeltaTime = unscaledDelta;
        _deltaTime = unscaledDelta * _timeScale;
        _unscaledTime += _unscaledDeltaTime;
        _time += _deltaTime;
    }

    // From now until Wake, reads move time on by the seconds `realSeconds` has moved.
    void Sleep(std::function<double()> realSeconds) {
        _sleepSource = std::move(realSeconds);
        _sleepMark = _sleepSource ? _sleepSource() : 0;
        _slept = 0;
    }
    // Brings time up to now and stops following the real clock; answers the seconds slept.
    double Wake() {
        CatchUp();
        _sleepSource = nullptr;
        return _slept;
    }
    bool Sleeping() const { return bool(_sleepSource); }

private:
    void CatchUp() const {
        if (!_sleepSource) return;
        const double now = _sleepSource();
        const double d = now - _sleepMark;
        if (d <= 0) return;
        _sleepMark = now;
        _slept += d;
        _unscaledTime += d;
        _time += d * _timeScale;
    }

    mutable double _time = 0;
    double _deltaTime = 0;
    mutable double _unscaledTime = 0;
    double _unscaledDeltaTime = 0;
    double _timeScale = 1;
    std::uint64_t _frameCount = 0;
    std::function<double()> _sleepSource;
    mutable double _sleepMark = 0;
    mutable double _slept = 0;
};

} // namespace engine
