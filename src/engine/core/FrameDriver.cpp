#include "engine/core/FrameDriver.h"

#include "engine/Engine.h"

#include <algorithm>

namespace engine {

FrameDriver::FrameDriver(Engine& engine) : _engine(engine) {
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(16);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        const double dt = std::min(MAX_STEP, _elapsed.nsecsElapsed() / 1e9);
        _elapsed.restart();
        _engine.Tick(dt);
    });
}

void FrameDriver::Start() {
    _elapsed.start();
    _timer.start();
}

void FrameDriver::Stop() { _timer.stop(); }

} // namespace engine
