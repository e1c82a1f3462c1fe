#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

namespace engine {

class Engine;

// Ticks the engine from a 60 Hz timer with the real time elapsed since the last tick. A long
// stall (a debugger, a suspended laptop) counts as at most MAX_STEP, so animations do not leap.
//
// When no frame is needed (Engine::NextFrameIn), it sleeps: until the nearest timed wait, or
// until an event (input, network, a timer) changes something, which it notices each time the
// event loop is about to block. The frame clock follows real time while it sleeps.
class FrameDriver {
public:
    static constexpr double MAX_STEP = 0.25;
    static constexpr int FRAME_MS = 16;

    explicit FrameDriver(Engine& engine);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void Start();
    void Stop();
    bool IsRunning() const { return _running; }
    bool IsSleeping() const { return _sleeping; }

private:
    void OnTimer();
    void OnAboutToBlock();
    void Schedule();
    void Sleep(double seconds);

    Engine& _engine;
    QTimer _timer;
    QElapsedTimer _elapsed;
    QElapsedTimer _real; // the clock the sleeping frame clock follows
    QMetaObject::Connection _blockWatch;
    bool _running = false;
    bool _sleeping = false;
    bool _trimWhenIdle = false; // fell asleep: memory is trimmed once the event loop is idle
    double _wakeAt = 0; // seconds on _real of the timed wake while sleeping
};

} // namespace engine
