/*
 * Shared record between the awaitables, which fill in the wait fields, and the scheduler, which
 * reads them to decide when to resume.
 */
#pragma once

#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class RoutineScheduler;

enum class RoutineWait { None, Seconds, Realtime, NextFrame, EndOfFrame, Until, Routine };

// The scheduler's record of one started routine and what it waits for.
struct RoutineState {
    // Dropping the record does not destroy the coroutine frame; the scheduler does that and then
    // nulls this.
    Routine::Handle handle;
    RoutineScheduler* scheduler = nullptr;
    const void* ownerKey = nullptr;
    std::weak_ptr<void> ownerLife;
    bool hasOwner = false;

    RoutineWait wait = RoutineWait::None;
    // On the scaled or the unscaled clock, depending on wait.
    double until = 0;
    std::uint64_t waitFrame = 0;
    bool waitCreatedLate = false;
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> awaited;

    bool running = false;
    bool stopped = false;
    bool finished = false;

    bool IsOver() const { return stopped || finished; }
};

} // namespace engine
