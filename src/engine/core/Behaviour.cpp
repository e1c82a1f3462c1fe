/*
 * Starts and stops routines through the engine, passing this behaviour along as their owner so
 * that StopAllRoutines can find them.
 */
#include "engine/core/Behaviour.h"

#include "engine/Engine.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBehaviour, "whovote.engine.behaviour")

namespace engine {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // Being active implies having an element, through which the engine is reached below.
    if (!IsActiveAndEnabled()) {
        qCWarning(lcBehaviour) << "routine not started: behaviour on"
                               << (GetElement() ? GetElement()->Path() : QStringLiteral("?")) << "is inactive";
        return {};
    }
    return GetEngine()->Routines().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(RoutineHandle& handle) {
    // The handle is emptied even when there is no engine.
    if (Engine* e = GetEngine()) e->Routines().Stop(handle);
    handle.Reset();
}

void Behaviour::StopAllRoutines() {
    if (Engine* e = GetEngine()) e->Routines().StopAll(this);
}

} // namespace engine
