#pragma once

#include <cstdint>

namespace engine {

// The frame clock, advanced by Engine::Tick. Game time runs at the time scale (the slow-motion
// factor); unscaled time is the elapsed real time that WaitForSecondsRealtime counts.
class FrameClock {
public:
    double Time() const { return _time; }
    double DeltaTime() const { return _deltaTime; }
    double UnscaledTime() const { return _unscaledTime; }
    double UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    std::uint64_t FrameCount() const { return _frameCount; }
    double TimeScale() const { return _timeScale; }
    void SetTimeScale(double scale) { _timeScale = scale < 0 ? 0 : scale; }

    void BeginFrame(double unscaledDelta) {
        ++_frameCount;
        _unscaledDeltaTime = unscaledDelta;
        _deltaTime = unscaledDelta * _timeScale;
        _unscaledTime += _unscaledDeltaTime;
        _time += _deltaTime;
    }

private:
    double _time = 0;
    double _deltaTime = 0;
    double _unscaledTime = 0;
    double _unscaledDeltaTime = 0;
    double _timeScale = 1;
    std::uint64_t _frameCount = 0;
};

} // namespace engine
