#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/input/PointerHandlers.h"

namespace engine {

// Scrolls a content element inside a viewport by dragging (with inertia) or the wheel, kept
// within the content's bounds. The vertical normalised position is 1 at the top, 0 at the
// bottom.
class ScrollRect : public Behaviour, public IPointerDownHandler, public IDragHandler, public IScrollHandler {
public:
    Element* Content() const { return _content.Get(); }
    void SetContent(Element* content) { _content = WeakRef<Element>(content); }
    // The element whose rect shows the content: this element unless set.
    Element* Viewport() const;
    void SetViewport(Element* viewport) { _viewport = WeakRef<Element>(viewport); }
    bool Vertical() const { return _vertical; }
    void SetVertical(bool v) { _vertical = v; }
    bool Horizontal() const { return _horizontal; }
    void SetHorizontal(bool v) { _horizontal = v; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool v) { _inertia = v; }
    // Fraction of speed kept after one second of coasting.
    double DecelerationRate() const { return _deceleration; }
    void SetDecelerationRate(double r) { _deceleration = r; }
    double ScrollSensitivity() const { return _sensitivity; }
    void SetScrollSensitivity(double s) { _sensitivity = s; }

    double VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(double value);
    double HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(double value);
    Vector2 Velocity() const { return _velocity; }
    void StopMovement() { _velocity = {0, 0}; }

    Event<Vector2> OnValueChanged;

    void OnPointerDown(const PointerEventData& event) override;
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;
    void OnScroll(const PointerEventData& event) override;

protected:
    void LateUpdate() override;
    // Coasting moves the content every frame.
    double NextFrameIn() const override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const ElementMap& map) override;

private:
    struct Bounds {
        Rect view;
        Rect content;
    };
    bool GetBounds(Bounds* out) const;
    // Moves the content by `delta` in the viewport's space, clamped; answers the move made.
    Vector2 MoveContent(Vector2 delta);
    Vector2 ClampOffset(const Bounds& b, Vector2 delta) const;
    Vector2 WorldToViewDelta(Vector2 worldDelta) const;

    WeakRef<Element> _content;
    WeakRef<Element> _viewport;
    bool _vertical = true;
    bool _horizontal = false;
    bool _inertia = true;
    double _deceleration = 0.135;
    double _sensitivity = 60;
    bool _dragging = false;
    Vector2 _velocity;
    double _lastDragTime = 0;
};

} // namespace engine
