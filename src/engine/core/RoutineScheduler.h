#pragma once

#include "engine/core/FramePhase.h"
#include "engine/core/Routine.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class FrameClock;
class Object;
struct RoutineState;

// Runs every started routine: resumes each when its wait is over, in the order they started,
// and stops them by handle or by owner. A routine may start or stop routines (itself
// included) while it runs; a stopped routine's frame is destroyed as soon as it is suspended.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameClock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait. `owner` (may be null) is what
    // StopAll(owner) and the owner's destruction refer to.
    RoutineHandle Start(Routine routine, const Object* owner);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Object* owner);
    void StopEverything();

    // Called by the frame loop: the routine phase resumes every due wait except end-of-frame
    // ones, the end-of-frame phase only those.
    void RunPhase(FramePhase phase);
    void SetPhase(FramePhase phase) { _phase = phase; }
    size_t RunningCount() const;
    // Real seconds until some routine must be resumed: 0 when one waits for the next frame or
    // polls a condition, infinity when none waits on time.
    double NextDueIn() const;

    // Used by the awaitables.
    void WaitSeconds(RoutineState& state, double seconds, bool realtime);
    void WaitNextFrame(RoutineState& state);
    void WaitEndOfFrame(RoutineState& state);
    void WaitUntilTrue(RoutineState& state, std::function<bool()> predicate);
    bool StartAndAwait(RoutineState& parent, Routine child);
    void AwaitRoutine(RoutineState& parent, std::shared_ptr<RoutineState> awaited);

private:
    std::shared_ptr<RoutineState> Launch(Routine routine, const void* ownerKey, std::weak_ptr<void> ownerLife, bool hasOwner);
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    void ResumeWaitersOf(const std::shared_ptr<RoutineState>& state);
    bool IsDue(const RoutineState& state, bool endOfFrame) const;
    void MarkWait(RoutineState& state);
    void Purge();

    const FrameClock& _clock;
    FramePhase _phase = FramePhase::Idle;
    std::vector<std::shared_ptr<RoutineState>> _states;
    int _iterating = 0;
};

} // namespace engine
