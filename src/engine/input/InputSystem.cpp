/*
 * Turns pointer and key input into calls on component handlers. PointerDown casts a ray and
 * remembers, through weak references, which components take the press, click, drag and long press;
 * the later steps use these rather than whatever is under the pointer by then. A click
 * additionally needs the release to land on the same click handler, and a drag or a long press
 * cancels it. The remembered press lasts until PointerUp or Cancel. Keys go to the edited field
 * first and then to the focus navigator.
 */
#include "engine/input/InputSystem.h"

#include "engine/Engine.h"
#include "engine/components/CanvasGroup.h"
#include "engine/components/Graphic.h"
#include "engine/components/InputField.h"
#include "engine/components/RectMask.h"
#include "engine/components/ScrollRect.h"
#include "engine/components/SoftMask.h"
#include "engine/input/PointerHandlers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The nearest enabled handler wins, separately for each interface: pressing a button in a
// scrolling list can give the click to the button and the drag to the list above it.
template <class I>
Component* FindHandler(Element* from) {
    for (Element* e = from; e; e = e->Parent()) {
        for (int i = 0; i < e->ComponentCount(); ++i) {
            Component* c = e->ComponentAt(i);
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c)) return c;
        }
    }
    return nullptr;
}

bool Clips(const Element* e) {
    for (int i = 0; i < e->ComponentCount(); ++i) {
        const Component* c = e->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        if (dynamic_cast<const RectMask*>(c) || dynamic_cast<const SoftMask*>(c)) return true;
    }
    return false;
}

// The last element written to `hit` wins. Children come after their parent and later siblings
// after earlier ones, so that is the topmost one.
void RaycastInto(Element* e, Vector2 world, Element** hit) {
    if (!e->ActiveInHierarchy()) return;
    for (auto* g : e->GetComponents<CanvasGroup>())
        if (g->IsActiveAndEnabled() && !g->BlocksRaycasts()) return;
    const bool inside = e->ContainsWorldPoint(world);
    for (auto* g : e->GetComponents<Graphic>()) {
        if (g->IsActiveAndEnabled() && g->RaycastTarget() && inside) {
            *hit = e;
            break;
        }
    }
    // Children outside a mask cannot be hit there.
    if (!inside && Clips(e)) return;
    // Without a mask the children are tried even when the point is outside this element, since
    // they may reach beyond its bounds.
    for (int i = 0; i < e->ChildCount(); ++i) RaycastInto(e->Child(i), world, hit);
}

} // namespace

InputSystem::InputSystem(Engine& engine) : _engine(engine), _navigator(engine) {}

PointerEventData InputSystem::MakeEvent(QPointF screen) const {
    PointerEventData ev;
    ev.screenPosition = screen;
    ev.position = _engine.ScreenToWorld(screen);
    ev.pressPosition = _pressWorld;
    // The delta is measured from the last handled position, so _lastWorld may only move on after
    // the event is built.
    ev.delta = ev.position - _lastWorld;
    ev.pressTarget = _pressHit.Get();
    ev.dragging = _dragging;
    return ev;
}

Element* InputSystem::RaycastWorld(Vector2 world) const {
    Element* hit = nullptr;
    RaycastInto(_engine.Root(), world, &hit);
    return hit;
}

Element* InputSystem::Raycast(QPointF screen) const {
    // RaycastWorld takes the layout as it stands; this entry point refreshes it first.
    _engine.UpdateLayout();
    return RaycastWorld(_engine.ScreenToWorld(screen));
}

void InputSystem::PointerDown(QPointF screen) {
    // A second press without a release in between finishes the first one, so its handlers still
    // get their closing calls.
    if (_down) PointerUp(screen);
    _engine.BeginInput();
    _navigator.PointerUsed();
    Element* hit = Raycast(screen);
    _down = true;
    _dragging = false;
    _pressScreen = screen;
    _pressWorld = _engine.ScreenToWorld(screen);
    _lastWorld = _pressWorld;
    _pressHit = WeakRef<Element>(hit);
    Component* down = hit ? FindHandler<IPointerDownHandler>(hit) : nullptr;
    Component* click = hit ? FindHandler<IPointerClickHandler>(hit) : nullptr;
    Component* drag = hit ? FindHandler<IDragHandler>(hit) : nullptr;
    _longPressHandler = WeakRef<Component>(hit ? FindHandler<IPointerLongPressHandler>(hit) : nullptr);
    _pressTime = _engine.NowUtc();
    _lastScreen = screen;
    // Handlers may destroy elements while the press lasts, so the references are weak and each use
    // checks for null, often through dynamic_cast, which turns null into null.
    _downHandler = WeakRef<Component>(down);
    _clickHandler = WeakRef<Component>(click);
    _dragHandler = WeakRef<Component>(drag);
    // A press anywhere but on the focused field ends its edit.
    if (InputField* f = _focused.Get(); f && static_cast<Component*>(f) != click) f->DeactivateInputField();
    const PointerEventData ev = MakeEvent(screen);
    if (auto* h = dynamic_cast<IPointerDownHandler*>(down)) h->OnPointerDown(ev);
    // A scroll view under the press stops coasting even when a button inside took the press.
    if (hit)
        if (auto* scroll = hit->GetComponentInParent<ScrollRect>(); scroll && static_cast<Component*>(scroll) != down)
            if (scroll->IsActiveAndEnabled()) scroll->StopMovement();
    _engine.EndInput();
}

void InputSystem::PointerMove(QPointF screen) {
    if (!_down) return;
    _engine.BeginInput();
    PointerEventData ev = MakeEvent(screen);
    if (!_dragging) {
        const QPointF d = screen - _pressScreen;
        // Distance is taken from the press point, not the last move, so many tiny moves add up to
        // a drag. A move of 3 across and 4 down counts as 5.
        if (std::hypot(d.x(), d.y()) >= DRAG_THRESHOLD) {
            _dragging = true;
            // The event was built before the drag began, so its copy of the flag is updated too.
            ev.dragging = true;
            // A drag is no click; the pressed button lets go of its pressed look.
            if (auto* up = dynamic_cast<IPointerUpHandler*>(_downHandler.Get());
                up && _downHandler.Get() != _dragHandler.Get())
                up->OnPointerUp(ev);
            // A component that handles both the press and the drag stays registered and gets its
            // pointer-up at the release instead.
            if (_downHandler.Get() != _dragHandler.Get()) _downHandler.Reset();
            _clickHandler.Reset();
            _longPressHandler.Reset();
            if (auto* drag = dynamic_cast<IDragHandler*>(_dragHandler.Get())) drag->OnBeginDrag(ev);
        }
    }
    // The move that starts a drag also delivers the first OnDrag, right after OnBeginDrag.
    if (_dragging)
        if (auto* drag = dynamic_cast<IDragHandler*>(_dragHandler.Get())) drag->OnDrag(ev);
    _lastWorld = ev.position;
    _lastScreen = screen;
    _engine.EndInput();
}

bool InputSystem::LongPressDue() const {
    return _down && !_dragging && _longPressHandler.Get() &&
           _pressTime.msecsTo(_engine.NowUtc()) >= LONG_PRESS_SECONDS * 1000;
}

double InputSystem::NextFrameIn() const {
    // Infinity means no long press is pending and no frame is needed for one. Otherwise this is
    // the time left, never below zero: if the limit were 0.5 s, 200 ms into the press it would be
    // 0.3.
    if (!_down || _dragging || !_longPressHandler.Get()) return std::numeric_limits<double>::infinity();
    return std::max(0.0, LONG_PRESS_SECONDS - _pressTime.msecsTo(_engine.NowUtc()) / 1000.0);
}

void InputSystem::Update() {
    // A frame brings no pointer position of its own, so the last known one is used.
    if (LongPressDue()) FireLongPress(_lastScreen);
}

void InputSystem::FireLongPress(QPointF screen) {
    _engine.BeginInput();
    PointerEventData ev = MakeEvent(screen);
    auto* handler = dynamic_cast<IPointerLongPressHandler*>(_longPressHandler.Get());
    // Cleared before the handler runs, so one press fires at most one long press.
    _longPressHandler.Reset();
    // The press is spent: the release clicks nothing, the pressed button lets go of its look.
    _clickHandler.Reset();
    if (auto* up = dynamic_cast<IPointerUpHandler*>(_downHandler.Get()); up && _downHandler.Get() != _dragHandler.Get())
        up->OnPointerUp(ev);
    if (_downHandler.Get() != _dragHandler.Get()) _downHandler.Reset();
    if (handler) handler->OnPointerLongPress(ev);
    _engine.EndInput();
}

bool InputSystem::SecondaryClick(QPointF screen) {
    _engine.BeginInput();
    Element* hit = Raycast(screen);
    auto* handler = hit ? dynamic_cast<IPointerLongPressHandler*>(FindHandler<IPointerLongPressHandler>(hit)) : nullptr;
    if (handler) {
        PointerEventData ev = MakeEvent(screen);
        // No press precedes a secondary click, so the press fields would hold values from an
        // earlier one; they are replaced with this position and target.
        ev.pressPosition = ev.position;
        ev.pressTarget = hit;
        handler->OnPointerLongPress(ev);
    }
    _engine.EndInput();
    return handler != nullptr;
}

void InputSystem::PointerUp(QPointF screen) {
    if (!_down) return;
    // The release position is handled as a move first, so a jump straight to a distant release
    // becomes a drag and not a click. The long press check must follow, because a drag rules it
    // out.
    PointerMove(screen);
    // Held long enough but no frame came to notice (a sleeping frame clock): it is still one.
    if (LongPressDue()) FireLongPress(screen);
    _engine.BeginInput();
    const PointerEventData ev = MakeEvent(screen);
    // The event is built while the press state is intact; from here on the pointer counts as up,
    // even inside the handlers.
    _down = false;
    if (auto* up = dynamic_cast<IPointerUpHandler*>(_downHandler.Get())) up->OnPointerUp(ev);
    if (_dragging) {
        if (auto* drag = dynamic_cast<IDragHandler*>(_dragHandler.Get())) drag->OnEndDrag(ev);
    } else if (Component* pressClick = _clickHandler.Get()) {
        Element* hit = Raycast(screen);
        Component* releaseClick = hit ? FindHandler<IPointerClickHandler>(hit) : nullptr;
        // Handlers are compared, not elements: pressing a button's label and releasing on its icon
        // is still a click.
        if (releaseClick == pressClick)
            if (auto* click = dynamic_cast<IPointerClickHandler*>(pressClick)) click->OnPointerClick(ev);
    }
    _dragging = false;
    _downHandler.Reset();
    _clickHandler.Reset();
    _dragHandler.Reset();
    _longPressHandler.Reset();
    _pressHit.Reset();
    _engine.EndInput();
}

void InputSystem::Click(QPointF screen) {
    PointerDown(screen);
    PointerUp(screen);
}

void InputSystem::Drag(QPointF from, QPointF to, int steps) {
    PointerDown(from);
    steps = std::max(1, steps);
    // Evenly spaced moves that end exactly on the target: from 0 to 100 in 4 steps gives 25, 50,
    // 75 and 100. A step count below 1 is raised to 1.
    for (int i = 1; i <= steps; ++i) PointerMove(from + (to - from) * (double(i) / steps));
    PointerUp(to);
}

void InputSystem::Scroll(QPointF screen, double steps) {
    _engine.BeginInput();
    Element* hit = Raycast(screen);
    if (hit) {
        PointerEventData ev = MakeEvent(screen);
        ev.scrollDelta = steps;
        if (auto* s = dynamic_cast<IScrollHandler*>(FindHandler<IScrollHandler>(hit))) s->OnScroll(ev);
    }
    _engine.EndInput();
}

void InputSystem::Cancel() {
    if (!_down) return;
    _engine.BeginInput();
    // There is no release position, so the closing events carry the press point. Pointer-up and
    // end-drag are still delivered to let handlers undo their pressed or dragged state, but no
    // click follows.
    const PointerEventData ev = MakeEvent(_pressScreen);
    if (auto* up = dynamic_cast<IPointerUpHandler*>(_downHandler.Get())) up->OnPointerUp(ev);
    if (_dragging)
        if (auto* drag = dynamic_cast<IDragHandler*>(_dragHandler.Get())) drag->OnEndDrag(ev);
    _down = false;
    _dragging = false;
    _downHandler.Reset();
    _clickHandler.Reset();
    _dragHandler.Reset();
    _longPressHandler.Reset();
    _engine.EndInput();
}

bool InputSystem::Key(const KeyInput& key) {
    // These pairs nest: Enter on a focused button runs a whole simulated click, with its own
    // pairs, inside this one.
    _engine.BeginInput();
    bool taken = false;
    if (InputField* f = _focused.Get()) taken = f->ProcessKey(key);
    // Tab ends the field's edit and moves on; anything the field left is navigation.
    const bool moves = key.key == KeyInput::Key::Tab || key.key == KeyInput::Key::BackTab;
    // Handle stands before `|| taken` so that Tab reaches the navigator even when the field has
    // already used the key.
    if (moves || !taken) taken = _navigator.Handle(key) || taken;
    _engine.EndInput();
    return taken;
}

InputField* InputSystem::Focused() const { return _focused.Get(); }

void InputSystem::SetFocus(InputField* field) {
    InputField* old = _focused.Get();
    if (old == field) return;
    // Switched before the old field is deactivated: if that field then calls ClearFocus for
    // itself, it no longer matches and the new focus survives.
    _focused = WeakRef<InputField>(field);
    if (old) old->DeactivateInputField();
    // Clearing the field with null leaves the navigator's focus where it was.
    if (field) _navigator.Follow(field->GetElement());
}

void InputSystem::ClearFocus(InputField* field) {
    // A field can only clear its own focus, so a late call from an earlier one changes nothing.
    if (_focused.Get() == field) _focused.Reset();
}

} // namespace engine
