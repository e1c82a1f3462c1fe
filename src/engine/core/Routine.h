#pragma once

#include <coroutine>
#include <exception>
#include <memory>

namespace engine {

struct RoutineState;

// A frame-driven routine: a C++20 coroutine that a behaviour starts with StartRoutine. It runs
// at once up to its first wait; the scheduler resumes it when the wait is over. Inside it,
// `co_await WaitForSeconds(1.5)`, `co_await NextFrame()`, `co_await someTween`, or
// `co_await OtherRoutine()`; `co_return` ends it.
class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }

        RoutineState* state = nullptr;
        std::exception_ptr exception;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = other._handle;
            other._handle = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    bool IsValid() const { return static_cast<bool>(_handle); }
    // Hands the coroutine to the scheduler.
    Handle Release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

// Refers to a started routine. Empty when StartRoutine refused to start it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : _state(std::move(state)) {}

    // Still waiting or running: neither finished nor stopped.
    bool IsRunning() const;
    std::shared_ptr<RoutineState> State() const { return _state.lock(); }
    void Reset() { _state.reset(); }

private:
    std::weak_ptr<RoutineState> _state;
};

} // namespace engine
