#include "engine/core/Component.h"

#include "engine/Engine.h"

#include <limits>

namespace engine {

Engine* Component::GetEngine() const { return _element ? _element->GetEngine() : nullptr; }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_element && !_destroyed) _element->GetEngine()->SyncComponent(this);
    MarkDirty();
}

void Component::MarkDirty() const {
    if (_element) _element->MarkDirty();
}

double Component::NextFrameIn() const {
    // Not yet seen to be empty (no frame since it started): one more frame tells.
    return _emptyUpdate && _emptyLateUpdate ? std::numeric_limits<double>::infinity() : 0.0;
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _element && _element->ActiveInHierarchy();
}

} // namespace engine
