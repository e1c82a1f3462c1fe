/*
 * Tracks toggles by weak reference and switches the others off when one reports that it went on.
 * The loops run over a freshly built list, so a callback that registers or unregisters a toggle
 * does not disturb them.
 */
#include "engine/components/ToggleGroup.h"

#include "engine/components/Toggle.h"

#include <algorithm>

namespace engine {

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : _toggles)
        if (Toggle* p = t.Get()) out.push_back(p);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->IsOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    for (Toggle* t : Toggles()) t->SetIsOn(false);
}

void ToggleGroup::Register(Toggle* toggle) {
    for (const auto& t : _toggles)
        if (t.Get() == toggle) return;
    _toggles.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
    // Entries whose toggle is gone are swept out as well.
    std::erase_if(_toggles, [toggle](const WeakRef<Toggle>& t) { return !t.Get() || t.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    for (Toggle* t : Toggles())
        if (t != toggle && t->IsOn()) t->SetIsOn(false);
}

std::unique_ptr<Component> ToggleGroup::Clone() const {
    // The toggle list is not copied; copied toggles register themselves in RemapReferences.
    auto c = std::make_unique<ToggleGroup>();
    c->_allowSwitchOff = _allowSwitchOff;
    return c;
}

} // namespace engine
