/*
 * Keeps an on/off state, shows or hides a graphic element to match it and tells an optional group
 * about changes. The setters and clicks all end in Set, which stores the state, lets the group
 * switch the others off, updates the graphic and only then raises the event.
 */
#include "engine/components/Toggle.h"

#include "engine/components/ToggleGroup.h"

namespace engine {

Toggle::~Toggle() = default;

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (_isOn == on) return;
    _isOn = on;
    // The group answers with SetIsOn(false) on the others, which comes back here with on false and
    // goes no further. Their events are raised even if this toggle was set without notification.
    if (on)
        if (ToggleGroup* g = _group.Get()) g->NotifyToggleOn(this);
    UpdateGraphic();
    if (notify) OnValueChanged.Invoke(_isOn);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.Get()) old->Unregister(this);
    _group = WeakRef<ToggleGroup>(group);
    if (group) {
        group->Register(this);
        if (_isOn) group->NotifyToggleOn(this);
    }
}

void Toggle::SetGraphicElement(Element* graphic) {
    _graphic = WeakRef<Element>(graphic);
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (Element* g = _graphic.Get()) g->SetActive(_isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    ToggleGroup* g = _group.Get();
    // AllowSwitchOff limits clicks only; SetIsOn(false) from code still works.
    if (_isOn && g && !g->AllowSwitchOff()) return;
    SetIsOn(!_isOn);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = _group.Get()) g->Unregister(this);
}

std::unique_ptr<Component> Toggle::Clone() const {
    auto c = std::make_unique<Toggle>();
    CopySelectableTo(*c);
    c->_isOn = _isOn;
    c->_graphic = _graphic;
    c->_group = _group;
    return c;
}

void Toggle::RemapReferences(const ElementMap& map) {
    Selectable::RemapReferences(map);
    if (auto it = map.find(_graphic.Get()); it != map.end()) _graphic = WeakRef<Element>(it->second);
    ToggleGroup* g = _group.Get();
    if (g) {
        if (auto it = map.find(g->GetElement()); it != map.end())
            if (auto* copy = it->second->GetComponent<ToggleGroup>()) g = copy;
        // Clone copied the reference without registering. Resetting it makes SetGroup skip
        // Unregister and just register this copy.
        _group.Reset();
        SetGroup(g);
    }
}

} // namespace engine
