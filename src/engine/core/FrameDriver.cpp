#include "engine/core/FrameDriver.h"

#include "engine/Engine.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

FrameDriver::FrameDriver(Engine& engine) : _engine(engine) {
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setSingleShot(false);
    _real.start();
    QObject::connect(&_timer, &QTimer::timeout, [this] { OnTimer(); });
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        _blockWatch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { OnAboutToBlock(); });
}

FrameDriver::~FrameDriver() {
    Stop();
    QObject::disconnect(_blockWatch);
}

void FrameDriver::Start() {
    _running = true;
    _sleeping = false;
    _elapsed.start();
    _timer.start(FRAME_MS);
}

void FrameDriver::Stop() {
    _running = false;
    _timer.stop();
    if (_sleeping) _engine.WakeClock();
    _sleeping = false;
}

void FrameDriver::OnTimer() {
    if (!_running) return;
    double dt;
    if (_sleeping) {
        // The clock has followed real time while asleep: nothing moved, so this frame starts
        // from now, and a tween begun by the waking event starts from its beginning.
        _engine.WakeClock();
        _sleeping = false;
        dt = 0;
    } else {
        dt = std::min(MAX_STEP, _elapsed.nsecsElapsed() / 1e9);
    }
    _elapsed.restart();
    _engine.Tick(dt);
    Schedule();
}

void FrameDriver::Schedule() {
    const double next = _engine.NextFrameIn();
    if (next <= FRAME_MS / 1000.0) {
        if (_timer.interval() != FRAME_MS || !_timer.isActive()) _timer.start(FRAME_MS);
        return;
    }
    Sleep(next);
}

void FrameDriver::Sleep(double seconds) {
    if (!_sleeping) {
        _sleeping = true;
        _trimWhenIdle = true;
        _engine.Clock().Sleep([this] { return _real.nsecsElapsed() / 1e9; });
    }
    const double now = _real.nsecsElapsed() / 1e9;
    if (std::isinf(seconds)) {
        _wakeAt = std::numeric_limits<double>::infinity();
        _timer.stop();
        return;
    }
    _wakeAt = now + seconds;
    // Whole milliseconds, rounded up: a timed wait must not be woken for a frame before it ends.
    _timer.start(std::max(1, int(std::ceil(seconds * 1000))));
}

void FrameDriver::OnAboutToBlock() {
    if (!_running || !_sleeping) return;
    if (_trimWhenIdle) {
        // Asleep, and the last frame's paint is done: a quiet moment to give memory back.
        _trimWhenIdle = false;
        _engine.TrimMemory();
    }
    const double now = _real.nsecsElapsed() / 1e9;
    if (_wakeAt <= now) return; // a wake is already due
    // Something may have happened since we slept: input, a message, a timer's callback.
    const double next = _engine.NextFrameIn();
    if (next <= 0) {
        _timer.start(0);
        _wakeAt = now;
        return;
    }
    if (now + next < _wakeAt - 0.0005) Sleep(next);
}

} // namespace engine
