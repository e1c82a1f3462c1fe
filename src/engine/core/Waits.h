#pragma once

#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/RoutineState.h"

#include <functional>

namespace engine {

// Ends on the first frame at which this many seconds of game time have passed since the
// wait began. Never ends in the frame it began.
struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().state->scheduler->WaitSeconds(*h.promise().state, seconds, false); }
    void await_resume() const noexcept {}
};

// The same in unscaled time: the slow-motion factor does not stretch it.
struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().state->scheduler->WaitSeconds(*h.promise().state, seconds, true); }
    void await_resume() const noexcept {}
};

// Resumes in the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().state->scheduler->WaitNextFrame(*h.promise().state); }
    void await_resume() const noexcept {}
};

// Resumes after this frame's tweens and late updates, before it is drawn; from the end of a
// frame (or between frames) it resumes at the end of the next one.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().state->scheduler->WaitEndOfFrame(*h.promise().state); }
    void await_resume() const noexcept {}
};

// Goes on at once when the predicate already holds, else on the first frame it holds.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h) const { h.promise().state->scheduler->WaitUntilTrue(*h.promise().state, predicate); }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate || !predicate(); }
    void await_suspend(Routine::Handle h) const {
        auto p = predicate;
        h.promise().state->scheduler->WaitUntilTrue(*h.promise().state, [p] { return !p(); });
    }
    void await_resume() const noexcept {}
};

// `co_await OtherRoutine()`: starts it under the same owner and goes on when it ends.
struct RoutineAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.IsValid(); }
    bool await_suspend(Routine::Handle h) { return h.promise().state->scheduler->StartAndAwait(*h.promise().state, std::move(child)); }
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(Routine&& child) { return RoutineAwaiter{std::move(child)}; }

// `co_await handle`: goes on when an already started routine finishes or is stopped.
struct RoutineHandleAwaiter {
    RoutineHandle handle;
    bool await_ready() const noexcept { return !handle.IsRunning(); }
    void await_suspend(Routine::Handle h) const { h.promise().state->scheduler->AwaitRoutine(*h.promise().state, handle.State()); }
    void await_resume() const noexcept {}
};
inline RoutineHandleAwaiter operator co_await(const RoutineHandle& handle) { return RoutineHandleAwaiter{handle}; }

} // namespace engine
