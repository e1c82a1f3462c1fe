#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

// Game logic attached to an element. Gets the lifecycle calls (Awake, OnEnable, Start, Update,
// LateUpdate, OnDisable, OnDestroy) and runs routines, which stop when it is disabled,
// deactivated or destroyed.
class Behaviour : public Component {
public:
    // Refused (empty handle, warning) while the behaviour is not active and enabled.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
};

} // namespace engine
