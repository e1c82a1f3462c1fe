#pragma once

namespace engine {

// Where Engine::Tick is. Idle is between frames (input, timers, tests).
enum class FramePhase { Idle, Start, Update, Routines, Tweens, LateUpdate, EndOfFrame, Render };

} // namespace engine
