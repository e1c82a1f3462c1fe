/*
 * Turns pointer positions and setter calls into one stored value and mirrors it in the anchors of
 * a fill and a handle element. A pointer position becomes a fraction of the slider's rect, then a
 * value in the range. That path and the value and range setters end in Set, which stores the
 * value, moves the visuals and then notifies listeners.
 */
#include "engine/components/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::SetMinValue(double v) { SetRange(v, _max); }
void Slider::SetMaxValue(double v) { SetRange(_min, v); }

// A maximum below the minimum is raised to it, so std::clamp in Set gets ordered bounds:
// SetRange(5, 2) gives 5 to 5. Listeners are told if the current value had to move.
void Slider::SetRange(double min, double max) {
    _min = min;
    _max = std::max(min, max);
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    _wholeNumbers = v;
    Set(_value, true);
}

void Slider::SetDirection(Direction d) {
    _direction = d;
    UpdateVisuals();
}

void Slider::SetValue(double v) { Set(v, true); }
void Slider::SetValueWithoutNotify(double v) { Set(v, false); }

void Slider::Set(double v, bool notify) {
    // NaN would pass through std::clamp and be stored, so non-finite input becomes the minimum.
    if (!std::isfinite(v)) v = _min;
    double clamped = std::clamp(v, _min, _max);
    if (_wholeNumbers) clamped = std::round(clamped);
    const bool changed = clamped != _value;
    _value = clamped;
    // Needed even when the value is unchanged: a new range puts the same value at another
    // fraction.
    UpdateVisuals();
    if (changed && notify) OnValueChanged.Invoke(_value);
}

double Slider::NormalizedValue() const {
    if (_max - _min <= 0) return 0;
    return (_value - _min) / (_max - _min);
}

void Slider::SetNormalizedValue(double n) { SetValue(_min + std::clamp(n, 0.0, 1.0) * (_max - _min)); }

void Slider::SetFillRect(Element* fill) {
    _fill = WeakRef<Element>(fill);
    UpdateVisuals();
}

void Slider::SetHandleRect(Element* handle) {
    _handle = WeakRef<Element>(handle);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const double n = NormalizedValue();
    const int axis = Horizontal() ? 0 : 1;
    if (Element* fill = _fill.Get()) {
        Vector2 amin{0, 0}, amax{1, 1};
        // At n = 0.25 a reversed horizontal fill spans anchors 0.75 to 1, a plain one 0 to 0.25.
        if (Reversed()) (axis == 0 ? amin.x : amin.y) = 1 - n;
        else (axis == 0 ? amax.x : amax.y) = n;
        fill->SetAnchors(amin, amax);
        fill->SetSizeDelta({0, 0});
        fill->SetAnchoredPosition({0, 0});
    }
    if (Element* handle = _handle.Get()) {
        const double at = Reversed() ? 1 - n : n;
        Vector2 amin = handle->AnchorMin(), amax = handle->AnchorMax();
        if (axis == 0) amin.x = amax.x = at;
        else amin.y = amax.y = at;
        handle->SetAnchors(amin, amax);
        Vector2 p = handle->AnchoredPosition();
        (axis == 0 ? p.x : p.y) = 0;
        handle->SetAnchoredPosition(p);
    }
}

void Slider::SetFromPointer(Vector2 world) {
    const Vector2 local = GetElement()->InverseTransformPoint(world);
    const Rect r = GetElement()->GetRect();
    double n = Horizontal() ? (r.width > 0 ? (local.x - r.XMin()) / r.width : 0)
                            : (r.height > 0 ? (local.y - r.YMin()) / r.height : 0);
    // With width 200 and XMin -100, local x 50 gives 0.75, or 0.25 when reversed; positions beyond
    // the ends are clamped in SetNormalizedValue.
    if (Reversed()) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::OnBeginDrag(const PointerEventData& event) {
    if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
    if (IsInteractable()) SetFromPointer(event.position);
}

std::unique_ptr<Component> Slider::Clone() const {
    auto c = std::make_unique<Slider>();
    CopySelectableTo(*c);
    // Fields are copied directly, without moving visuals: the references still name the source's
    // elements until RemapReferences swaps those found in the map.
    c->_min = _min;
    c->_max = _max;
    c->_value = _value;
    c->_wholeNumbers = _wholeNumbers;
    c->_direction = _direction;
    c->_fill = _fill;
    c->_handle = _handle;
    return c;
}

void Slider::RemapReferences(const ElementMap& map) {
    Selectable::RemapReferences(map);
    if (auto it = map.find(_fill.Get()); it != map.end()) _fill = WeakRef<Element>(it->second);
    if (auto it = map.find(_handle.Get()); it != map.end()) _handle = WeakRef<Element>(it->second);
    UpdateVisuals();
}

} // namespace engine
