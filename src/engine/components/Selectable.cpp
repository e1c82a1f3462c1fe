/*
 * Derives a control's look from whether it can be used and whether it is pressed. Pointer, enable
 * and setter calls change that state and then run UpdateTint; LateUpdate runs it again, because a
 * CanvasGroup can change the answer without a call to this component.
 */
#include "engine/components/Selectable.h"

#include "engine/components/CanvasGroup.h"
#include "engine/components/Graphic.h"
#include "engine/core/Element.h"

#include <limits>

namespace engine {

void Selectable::SetInteractable(bool value) {
    if (_interactable == value) return;
    _interactable = value;
    // A press is dropped, so enabling again does not bring back the pressed look.
    if (!value) _pressed = false;
    UpdateTint();
    MarkDirty();
}

bool Selectable::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetElement());
}

Graphic* Selectable::TargetGraphic() const {
    // _hasTarget tells a target set to null, which means no tinting, from one not set, which falls
    // back to the element's own graphic.
    if (_hasTarget) return _target.Get();
    return GetElement() ? GetElement()->GetComponent<Graphic>() : nullptr;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // Must precede the two assignments, since TargetGraphic reads them to find the old one.
    if (Graphic* old = TargetGraphic()) old->SetTint(Qt::white);
    _hasTarget = true;
    _target = WeakRef<Graphic>(graphic);
    UpdateTint();
}

double Selectable::RenderScale() const { return _pressed && IsInteractable() ? _pressedScale : 1.0; }

double Selectable::RenderOpacity() const {
    if (!IsActiveAndEnabled()) return 1.0;
    return IsInteractable() ? 1.0 : _disabledAlpha;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    UpdateTint();
    MarkDirty();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Tested before the flag is cleared.
    if (_pressed) MarkDirty();
    _pressed = false;
    UpdateTint();
}

void Selectable::OnEnable() { UpdateTint(); }

void Selectable::OnDisable() {
    if (_pressed) MarkDirty();
    _pressed = false;
    UpdateTint();
}

void Selectable::LateUpdate() { UpdateTint(); }

double Selectable::NextFrameIn() const { return std::numeric_limits<double>::infinity(); }

void Selectable::UpdateTint() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    if (!IsInteractable()) g->SetTint(_colors.disabled);
    else if (_pressed) g->SetTint(_colors.pressed);
    else g->SetTint(_colors.normal);
}

void Selectable::RemapReferences(const ElementMap& map) {
    if (!_hasTarget) return;
    Graphic* g = _target.Get();
    if (!g) return;
    auto it = map.find(g->GetElement());
    if (it == map.end()) return;
    // The copy's graphic of the same kind at the same place in the copied element.
    const Element* source = it->first;
    // Counts the graphics before the target: with a graphic, another kind of component and then
    // the target, the index is 1, the second graphic of the copy.
    int index = 0;
    for (int i = 0; i < source->ComponentCount(); ++i) {
        if (source->ComponentAt(i) == g) break;
        if (dynamic_cast<Graphic*>(source->ComponentAt(i))) ++index;
    }
    const auto graphics = it->second->GetComponents<Graphic>();
    if (index < int(graphics.size())) _target = WeakRef<Graphic>(graphics[size_t(index)]);
}

// _pressed is left out, and _target still names the original's graphic until RemapReferences.
void Selectable::CopySelectableTo(Selectable& other) const {
    other._interactable = _interactable;
    other._hasTarget = _hasTarget;
    other._target = _target;
    other._colors = _colors;
    other._pressedScale = _pressedScale;
    other._disabledAlpha = _disabledAlpha;
}

} // namespace engine
