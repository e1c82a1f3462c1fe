/*
 * Moves a content element so that a different part of it shows in the viewport. Dragging, the
 * wheel, coasting and the position setters all end in MoveContent, which measures both rects in
 * the viewport's space, clamps the move, applies it in the content's parent space and raises
 * OnValueChanged. OnDrag keeps a running _velocity, which LateUpdate spends after release until it
 * decays, meets an edge or is cleared by StopMovement.
 */
#include "engine/components/ScrollRect.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Element* ScrollRect::Viewport() const {
    if (Element* v = _viewport.Get()) return v;
    return GetElement();
}

bool ScrollRect::GetBounds(Bounds* out) const {
    Element* view = Viewport();
    Element* content = _content.Get();
    if (!view || !content) return false;
    out->view = view->GetRect();
    const QTransform toView = content->LocalToWorld() * view->WorldToLocal();
    const Rect r = content->GetRect();
    Vector2 mn{1e18, 1e18}, mx{-1e18, -1e18};
    // All four corners are needed because a turned content's extremes may lie at any of them; the
    // result is the upright box around it.
    for (QPointF p : {QPointF(r.XMin(), r.YMin()), QPointF(r.XMax(), r.YMax()), QPointF(r.XMin(), r.YMax()),
                      QPointF(r.XMax(), r.YMin())}) {
        const QPointF q = toView.map(p);
        mn = {std::min(mn.x, q.x()), std::min(mn.y, q.y())};
        mx = {std::max(mx.x, q.x()), std::max(mx.y, q.y())};
    }
    out->content = Rect::FromMinMax(mn, mx);
    return true;
}

// With y upwards, take a view of 0 to 100 and content of -200 to 100, which is at its top: a move
// of 250 would put the bottom at 50, so it is cut to 200, while -30 is cut to 0.
Vector2 ScrollRect::ClampOffset(const Bounds& b, Vector2 delta) const {
    // The content after moving must cover the view where it is larger, and keep its top
    // (left) edge at the view's where it is smaller.
    Vector2 d = delta;
    const Rect& v = b.view;
    const Rect& c = b.content;
    if (_vertical) {
        const double newMin = c.YMin() + d.y, newMax = c.YMax() + d.y;
        if (c.height > v.height) {
            if (newMin > v.YMin()) d.y -= newMin - v.YMin();
            if (newMax < v.YMax()) d.y += v.YMax() - newMax;
        } else {
            // The wanted move is ignored and the top edges are aligned, so this can move the
            // content even for a zero delta.
            d.y = v.YMax() - c.YMax();
        }
    } else {
        d.y = 0;
    }
    if (_horizontal) {
        const double newMin = c.XMin() + d.x, newMax = c.XMax() + d.x;
        if (c.width > v.width) {
            if (newMin > v.XMin()) d.x -= newMin - v.XMin();
            if (newMax < v.XMax()) d.x += v.XMax() - newMax;
        } else {
            d.x = v.XMin() - c.XMin();
        }
    } else {
        d.x = 0;
    }
    return d;
}

Vector2 ScrollRect::MoveContent(Vector2 delta) {
    Bounds b;
    Element* content = _content.Get();
    if (!content || !GetBounds(&b)) return {};
    const Vector2 d = ClampOffset(b, delta);
    if (d.x == 0 && d.y == 0) return d;
    // The delta is in the viewport's space; the content moves in its parent's.
    Element* view = Viewport();
    // Mapping two points and subtracting drops the translation and keeps rotation and scale.
    const Vector2 worldFrom = view->TransformPoint({0, 0});
    const Vector2 worldTo = view->TransformPoint(d);
    const Vector2 parentFrom = content->Parent()->InverseTransformPoint(worldFrom);
    const Vector2 parentTo = content->Parent()->InverseTransformPoint(worldTo);
    content->SetAnchoredPosition(content->AnchoredPosition() + (parentTo - parentFrom));
    OnValueChanged.Invoke({HorizontalNormalizedPosition(), VerticalNormalizedPosition()});
    return d;
}

double ScrollRect::VerticalNormalizedPosition() const {
    Bounds b;
    if (!GetBounds(&b)) return 0;
    const double hidden = b.content.height - b.view.height;
    // Also guards the division below when nothing is hidden.
    if (hidden <= 0) return b.view.YMin() > b.content.YMin() ? 1 : 0;
    return std::clamp((b.view.YMin() - b.content.YMin()) / hidden, 0.0, 1.0);
}

void ScrollRect::SetVerticalNormalizedPosition(double value) {
    Bounds b;
    if (!GetBounds(&b)) return;
    const double hidden = b.content.height - b.view.height;
    // With the view's bottom at 0, 200 hidden and a value of 0.25, the content's bottom must be at
    // -50.
    const double wantMin = b.view.YMin() - std::clamp(value, 0.0, 1.0) * std::max(0.0, hidden);
    // Otherwise a coast under way would carry the content off the place set here.
    StopMovement();
    MoveContent({0, wantMin - b.content.YMin()});
}

// 0 is the left end, 1 the right.
double ScrollRect::HorizontalNormalizedPosition() const {
    Bounds b;
    if (!GetBounds(&b)) return 0;
    const double hidden = b.content.width - b.view.width;
    if (hidden <= 0) return b.view.XMin() > b.content.XMin() ? 1 : 0;
    return std::clamp((b.view.XMin() - b.content.XMin()) / hidden, 0.0, 1.0);
}

void ScrollRect::SetHorizontalNormalizedPosition(double value) {
    Bounds b;
    if (!GetBounds(&b)) return;
    const double hidden = b.content.width - b.view.width;
    const double wantMin = b.view.XMin() - std::clamp(value, 0.0, 1.0) * std::max(0.0, hidden);
    StopMovement();
    MoveContent({wantMin - b.content.XMin(), 0});
}

Vector2 ScrollRect::WorldToViewDelta(Vector2 worldDelta) const {
    Element* view = Viewport();
    return view->InverseTransformPoint(worldDelta) - view->InverseTransformPoint({0, 0});
}

void ScrollRect::OnPointerDown(const PointerEventData&) { StopMovement(); }

void ScrollRect::OnBeginDrag(const PointerEventData&) {
    _dragging = true;
    _velocity = {0, 0};
    _lastDragTime = GetEngine()->Clock().UnscaledTime();
}

void ScrollRect::OnDrag(const PointerEventData& event) {
    if (!_dragging) return;
    // Speed comes from the move actually made, so pulling against an edge builds none.
    const Vector2 moved = MoveContent(WorldToViewDelta(event.delta));
    const double now = GetEngine()->Clock().UnscaledTime();
    const double dt = now - _lastDragTime;
    if (dt > 1e-6) {
        // Smooth the release speed over the last few moves.
        _velocity = Vector2::Lerp(_velocity, moved / dt, 0.5);
    }
    _lastDragTime = now;
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    _dragging = false;
    if (!_inertia) _velocity = {0, 0};
}

void ScrollRect::OnScroll(const PointerEventData& event) {
    StopMovement();
    // With the default sensitivity, a positive wheel delta lowers the content and so shows what is
    // above.
    MoveContent({0, -event.scrollDelta * _sensitivity});
}

double ScrollRect::NextFrameIn() const {
    // Uses the same limit of 1 as LateUpdate, so frames are asked for while it still has speed to
    // spend.
    const bool coasting = !_dragging && _inertia && (std::abs(_velocity.x) >= 1 || std::abs(_velocity.y) >= 1);
    return coasting ? 0.0 : std::numeric_limits<double>::infinity();
}

void ScrollRect::LateUpdate() {
    if (_dragging || !_inertia) return;
    if (std::abs(_velocity.x) < 1 && std::abs(_velocity.y) < 1) {
        _velocity = {0, 0};
        return;
    }
    const double dt = GetEngine()->Clock().UnscaledDeltaTime();
    const Vector2 moved = MoveContent(_velocity * dt);
    const Vector2 wanted = _velocity * dt;
    // Hitting an edge stops the coast on that axis.
    if (std::abs(moved.x - wanted.x) > 1e-6) _velocity.x = 0;
    if (std::abs(moved.y - wanted.y) > 1e-6) _velocity.y = 0;
    // The power of dt makes the decay independent of frame rate: at 0.135, a speed of 1000 is 135
    // after one second however many frames it took.
    _velocity *= std::pow(_deceleration, dt);
}

// Drag state and speed start fresh in the copy.
std::unique_ptr<Component> ScrollRect::Clone() const {
    auto c = std::make_unique<ScrollRect>();
    c->_content = _content;
    c->_viewport = _viewport;
    c->_vertical = _vertical;
    c->_horizontal = _horizontal;
    c->_inertia = _inertia;
    c->_deceleration = _deceleration;
    c->_sensitivity = _sensitivity;
    return c;
}

void ScrollRect::RemapReferences(const ElementMap& map) {
    // Targets outside the copied elements are not in the map, so those references keep pointing
    // where they did.
    if (auto it = map.find(_content.Get()); it != map.end()) _content = WeakRef<Element>(it->second);
    if (auto it = map.find(_viewport.Get()); it != map.end()) _viewport = WeakRef<Element>(it->second);
}

} // namespace engine
