/*
 * Drives coroutines from the frame loop. Start and StartAndAwait both go through Launch, which
 * records a RoutineState and runs the coroutine to its first wait. While it suspends, an awaitable
 * calls one of the wait methods, which write the condition into that record; RunPhase later tests
 * it with IsDue and calls Resume. A routine that ends or is stopped passes through Finish, which
 * frees its frame and resumes those awaiting it, and Purge then drops the record. The phase given
 * to SetPhase decides which end-of-frame waits count as late.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/FrameClock.h"
#include "engine/core/Object.h"
#include "engine/core/RoutineState.h"

#include <QLoggingCategory>
#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcRoutine, "whovote.engine.routine")

namespace engine {

namespace {
// Frame times are sums of float steps; a wait of exactly N seconds must not slip a frame
// because 90 steps of 1/60 add up to 1.4999999999999998.
constexpr double TIME_EPSILON = 1e-7;
} // namespace

bool RoutineHandle::IsRunning() const {
    // The handle is weak, so a record that has already been purged reads as not running.
    auto s = _state.lock();
    return s && !s->IsOver();
}

RoutineScheduler::RoutineScheduler(const FrameClock& clock) : _clock(clock) {}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

std::shared_ptr<RoutineState> RoutineScheduler::Launch(Routine routine, const void* ownerKey,
                                                      std::weak_ptr<void> ownerLife, bool hasOwner) {
    auto state = std::make_shared<RoutineState>();
    // From here the record, not the Routine object, is responsible for the frame; Finish or
    // StopEverything must destroy it.
    state->handle = routine.Release();
    state->scheduler = this;
    state->ownerKey = ownerKey;
    state->ownerLife = std::move(ownerLife);
    state->hasOwner = hasOwner;
    state->handle.promise().state = state.get();
    // Listed before the first step, so a StopAll made by the routine itself during that step finds
    // it.
    _states.push_back(state);
    Resume(state);
    return state;
}

RoutineHandle RoutineScheduler::Start(Routine routine, const Object* owner) {
    if (!routine.IsValid()) return {};
    auto state = Launch(std::move(routine), static_cast<const void*>(owner), owner ? owner->LifeToken() : std::weak_ptr<void>(), owner != nullptr);
    return RoutineHandle(state);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->IsOver() || state->running) return;
    // The old wait is cleared before resuming because the coroutine writes its next one during
    // resume(); clearing afterwards would erase it.
    state->wait = RoutineWait::None;
    state->awaited.reset();
    state->predicate = nullptr;
    state->running = true;
    state->handle.resume();
    state->running = false;
    if (state->handle.done()) {
        // An exception is logged and goes no further: routines awaiting this one resume as after a
        // normal end.
        if (state->handle.promise().exception) {
            try {
                std::rethrow_exception(state->handle.promise().exception);
            } catch (const std::exception& e) {
                qCWarning(lcRoutine) << "routine ended by exception:" << e.what();
            } catch (...) {
                qCWarning(lcRoutine) << "routine ended by an unknown exception";
            }
        }
        state->finished = true;
        // Also reached when the routine stopped itself and then ran to its end; Stop left the
        // frame alone because it was still executing.
        Finish(state);
    } else if (state->stopped) {
        Finish(state);
    }
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    if (state->handle) {
        auto h = state->handle;
        // Cleared before destroy(), since destructors of the coroutine's locals run there and may
        // call back into the scheduler, which must not find a handle to a dying frame.
        state->handle = nullptr;
        h.destroy();
    }
    ResumeWaitersOf(state);
}

void RoutineScheduler::ResumeWaitersOf(const std::shared_ptr<RoutineState>& state) {
    // A parent waiting for this routine goes on in the same frame, as if the child's last step
    // returned into it.
    std::vector<std::shared_ptr<RoutineState>> waiters;
    // Collected first and resumed afterwards, because a resumed waiter may start routines and so
    // grow _states, which would invalidate this loop's iterators.
    for (const auto& s : _states)
        if (s->wait == RoutineWait::Routine && s->awaited == state && !s->IsOver() && !s->running) waiters.push_back(s);
    for (const auto& w : waiters) Resume(w);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto state = handle.State();
    if (!state || state->IsOver()) return;
    // Only this routine is marked. A child it was awaiting is a separate record and runs on, while
    // a parent awaiting it continues through Finish.
    state->stopped = true;
    if (!state->running) Finish(state);
}

void RoutineScheduler::StopAll(const Object* owner) {
    const void* ownerKey = owner;
    if (!ownerKey) return;
    // Mark all first, so stopping a child does not resume a parent that is being stopped too.
    std::vector<std::shared_ptr<RoutineState>> victims;
    for (const auto& s : _states)
        if (s->hasOwner && s->ownerKey == ownerKey && !s->IsOver()) victims.push_back(s);
    for (const auto& s : victims) s->stopped = true;
    for (const auto& s : victims)
        if (!s->running) Finish(s);
    Purge();
}

void RoutineScheduler::StopEverything() {
    // Works on a copy, as destroying a frame runs destructors that may change _states. Waiters are
    // not resumed, since they are marked stopped too.
    auto all = _states;
    for (const auto& s : all) s->stopped = true;
    for (const auto& s : all)
        if (!s->running && s->handle) {
            auto h = s->handle;
            s->handle = nullptr;
            h.destroy();
        }
    Purge();
}

bool RoutineScheduler::IsDue(const RoutineState& s, bool endOfFrame) const {
    const auto frame = _clock.FrameCount();
    // A wait made in the routine phase of frame 10 is due at the end of frame 10; one made in the
    // end-of-frame phase of frame 10 is late and is due at the end of frame 11.
    if (s.wait == RoutineWait::EndOfFrame) return endOfFrame && (frame > s.waitFrame || !s.waitCreatedLate);
    // Keeps a wait from ending in the frame it began, even with zero seconds. It also stops a
    // routine that was resumed as a waiter earlier in this pass from running again when the pass
    // reaches it.
    if (endOfFrame || frame <= s.waitFrame) return false;
    switch (s.wait) {
    case RoutineWait::Seconds: return _clock.Time() + TIME_EPSILON >= s.until;
    case RoutineWait::Realtime: return _clock.UnscaledTime() + TIME_EPSILON >= s.until;
    case RoutineWait::NextFrame: return true;
    case RoutineWait::Until: return !s.predicate || s.predicate();
    // Finish normally resumes waiters directly; this check covers a null or already ended routine.
    case RoutineWait::Routine: return !s.awaited || s.awaited->IsOver();
    case RoutineWait::None: return true; // a foreign awaiter: treat as one frame
    case RoutineWait::EndOfFrame: return false;
    }
    return false;
}

void RoutineScheduler::RunPhase(FramePhase phase) {
    const bool endOfFrame = phase == FramePhase::EndOfFrame;
    ++_iterating;
    // Routines started during this pass have already run to their first wait.
    const auto snapshot = _states;
    for (const auto& s : snapshot) {
        if (s->IsOver() || s->running) continue;
        // Checked before the wait, so a routine whose owner is gone is ended here instead of being
        // resumed.
        if (s->hasOwner && s->ownerLife.expired()) {
            s->stopped = true;
            Finish(s);
            continue;
        }
        if (IsDue(*s, endOfFrame)) Resume(s);
    }
    --_iterating;
    Purge();
}

void RoutineScheduler::Purge() {
    // A StopAll made by a routine during a pass returns here; RunPhase purges once the pass is
    // over.
    if (_iterating > 0) return;
    std::erase_if(_states, [](const std::shared_ptr<RoutineState>& s) { return s->IsOver() && !s->running; });
}

double RoutineScheduler::NextDueIn() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& s : _states) {
        if (s->IsOver() || s->running) continue;
        // Due at once, because the next pass has to end this routine.
        if (s->hasOwner && s->ownerLife.expired()) return 0;
        double d = 0;
        switch (s->wait) {
        case RoutineWait::Seconds:
            // Converts game time to real time: 3 game seconds left at scale 0.5 are 6 real
            // seconds. At scale 0 the wait cannot end, so it counts as infinite.
            d = _clock.TimeScale() > 0 ? (s->until - _clock.Time()) / _clock.TimeScale()
                                       : std::numeric_limits<double>::infinity();
            break;
        case RoutineWait::Realtime: d = s->until - _clock.UnscaledTime(); break;
        case RoutineWait::Routine:
            // Goes on when the awaited one ends, which its own wait accounts for.
            d = !s->awaited || s->awaited->IsOver() ? 0 : std::numeric_limits<double>::infinity();
            break;
        default: return 0; // next frame, end of frame, a condition to poll
        }
        next = std::min(next, std::max(0.0, d));
    }
    return next;
}

size_t RoutineScheduler::RunningCount() const {
    return size_t(std::count_if(_states.begin(), _states.end(), [](const auto& s) { return !s->IsOver(); }));
}

void RoutineScheduler::MarkWait(RoutineState& state) {
    state.waitFrame = _clock.FrameCount();
    // In these phases the current frame's end-of-frame pass is under way or over, so an EndOfFrame
    // wait must skip to the next frame.
    state.waitCreatedLate = _phase == FramePhase::EndOfFrame || _phase == FramePhase::Render || _phase == FramePhase::Idle;
}

void RoutineScheduler::WaitSeconds(RoutineState& state, double seconds, bool realtime) {
    MarkWait(state);
    state.wait = realtime ? RoutineWait::Realtime : RoutineWait::Seconds;
    state.until = (realtime ? _clock.UnscaledTime() : _clock.Time()) + seconds;
}

void RoutineScheduler::WaitNextFrame(RoutineState& state) {
    MarkWait(state);
    state.wait = RoutineWait::NextFrame;
}

void RoutineScheduler::WaitEndOfFrame(RoutineState& state) {
    MarkWait(state);
    state.wait = RoutineWait::EndOfFrame;
}

void RoutineScheduler::WaitUntilTrue(RoutineState& state, std::function<bool()> predicate) {
    MarkWait(state);
    state.wait = RoutineWait::Until;
    state.predicate = std::move(predicate);
}

bool RoutineScheduler::StartAndAwait(RoutineState& parent, Routine child) {
    // The child takes the parent's owner, so StopAll or the owner's destruction ends both. If it
    // finishes during Launch, the parent has no wait recorded yet and is not resumed from there.
    auto childState = Launch(std::move(child), parent.ownerKey, parent.ownerLife, parent.hasOwner);
    if (childState->IsOver()) return false; // finished at once: the parent goes straight on
    MarkWait(parent);
    parent.wait = RoutineWait::Routine;
    parent.awaited = childState;
    return true;
}

void RoutineScheduler::AwaitRoutine(RoutineState& parent, std::shared_ptr<RoutineState> awaited) {
    MarkWait(parent);
    parent.wait = RoutineWait::Routine;
    parent.awaited = std::move(awaited);
}

} // namespace engine
