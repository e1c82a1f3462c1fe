#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace engine {

class Engine;

// Ticks the engine from a 60 Hz timer with the real time elapsed since the last tick. A long
// stall (a debugger, a suspended laptop) counts as at most MAX_STEP, so animations do not leap.
class FrameDriver {
public:
    static constexpr double MAX_STEP = 0.25;

    explicit FrameDriver(Engine& engine);
    void Start();
    void Stop();
    bool IsRunning() const { return _timer.isActive(); }

private:
    Engine& _engine;
    QTimer _timer;
    QElapsedTimer _elapsed;
};

} // namespace engine
