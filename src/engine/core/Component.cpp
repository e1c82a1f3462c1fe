#include "engine/core/Component.h"

#include "engine/Engine.h"

namespace engine {

Engine* Component::GetEngine() const { return _element ? _element->GetEngine() : nullptr; }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_element && !_destroyed) _element->GetEngine()->SyncComponent(this);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _element && _element->ActiveInHierarchy();
}

} // namespace engine
