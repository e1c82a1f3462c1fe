/*
 * Holds a number within a range that code or a pointer can change, while two optional elements
 * show where it lies. The value, range and direction are the state; the fraction is derived from
 * them on demand, and the visuals are recomputed from that fraction after a change to any of them
 * or to the slider's rect.
 */
#pragma once

#include "engine/components/Selectable.h"
#include "engine/core/Event.h"

namespace engine {

// A value between a minimum and a maximum, always clamped, shown by stretching the fill
// element across the slider and placing the handle; dragging sets it while interactable.
class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    double MinValue() const { return _min; }
    double MaxValue() const { return _max; }
    void SetMinValue(double v);
    void SetMaxValue(double v);
    void SetRange(double min, double max);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool v);
    Direction GetDirection() const { return _direction; }
    void SetDirection(Direction d);

    double Value() const { return _value; }
    void SetValue(double v);
    void SetValueWithoutNotify(double v);
    double NormalizedValue() const;
    void SetNormalizedValue(double n);

    Element* FillRect() const { return _fill.Get(); }
    void SetFillRect(Element* fill);
    Element* HandleRect() const { return _handle.Get(); }
    void SetHandleRect(Element* handle);

    // Raised after the value and visuals are updated, and only if the stored value differs from
    // before. Changing the range or switching to whole numbers can raise it too;
    // SetValueWithoutNotify does not.
    Event<double> OnValueChanged;

    void OnPointerDown(const PointerEventData& event) override;
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    // Nothing is left to commit here, as each drag event has already set the value.
    void OnEndDrag(const PointerEventData&) override {}

protected:
    void OnRectTransformChanged() override { UpdateVisuals(); }
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const ElementMap& map) override;

private:
    void Set(double v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vector2 world);
    bool Horizontal() const { return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft; }
    // Reversed directions put the minimum at the rect's far end, so both drawing and pointer input
    // use 1 - n.
    bool Reversed() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }

    double _min = 0;
    double _max = 1;
    double _value = 0;
    bool _wholeNumbers = false;
    Direction _direction = Direction::LeftToRight;
    WeakRef<Element> _fill;
    WeakRef<Element> _handle;
};

} // namespace engine
