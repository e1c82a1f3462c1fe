/*
 * Tracks which element has the keyboard focus and turns keys into focus moves or presses. Handle
 * picks a target through Step or Neighbour, which choose from a list that Focusables rebuilds on
 * each call; SetFocus then stores the target, and Changed requests a redraw and raises the event.
 * Enter and Space go through Press, which sends a simulated click into the input system. That
 * click calls back into this class, so _pressing marks its duration and keeps the ring from
 * vanishing.
 */
#include "engine/input/FocusNavigator.h"

#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/CanvasGroup.h"
#include "engine/components/InputField.h"
#include "engine/components/Selectable.h"
#include "engine/input/ElementVisibility.h"
#include "engine/input/PointerHandlers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Lists parents before children and siblings in order, the same order the raycast visits them, so
// later entries lie on top. Cancel depends on this when it walks the list backwards. An inactive
// element leaves out its whole branch.
void Collect(const Element* e, std::vector<Element*>* out) {
    if (!e->ActiveInHierarchy()) return;
    out->push_back(const_cast<Element*>(e));
    for (int i = 0; i < e->ChildCount(); ++i) Collect(e->Child(i), out);
}

} // namespace

FocusNavigator::FocusNavigator(Engine& engine) : _engine(engine) {}

// Looks at the element's own components only, without climbing, so a label inside a button is not
// a focus stop of its own.
Component* FocusNavigator::PressableOf(const Element* element) const {
    if (!element) return nullptr;
    for (int i = 0; i < element->ComponentCount(); ++i) {
        Component* c = element->ComponentAt(i);
        if (c->IsActiveAndEnabled() && dynamic_cast<IPointerClickHandler*>(c)) return c;
    }
    return nullptr;
}

bool FocusNavigator::IsFocusable(const Element* element) const {
    Component* c = PressableOf(element);
    if (!c || !dynamic_cast<IPointerClickHandler*>(c)->TakesClicks()) return false;
    if (!CanvasGroup::AllowsRaycasts(element) || !CanvasGroup::AllowsInteraction(element)) return false;
    if (!ElementVisibility::IsDrawn(_engine, element)) return false;
    // The press must arrive at this very handler; an element covered by a popup fails here.
    return ElementVisibility::PressReaches(_engine, element, c);
}

std::vector<Element*> FocusNavigator::Focusables() const {
    // The tests below compare rectangles and cast rays, so they need the current layout.
    _engine.UpdateLayout();
    std::vector<Element*> all;
    Collect(_engine.Root(), &all);
    std::erase_if(all, [this](Element* e) { return !IsFocusable(e); });
    return ElementVisibility::InReadingOrder(_engine, all);
}

void FocusNavigator::SetFocus(Element* element, bool showRing) {
    Element* old = _current.Get();
    // With showRing false the ring stays as it was; it is not switched off.
    if (showRing) _ring = element != nullptr;
    if (old == element) {
        if (showRing) _engine.RequestRender();
        return;
    }
    // Stored before any field starts or ends its edit: if that leads back into Follow with the
    // same element, Follow returns at once and the change is announced only at the end.
    _current = WeakRef<Element>(element);
    if (old)
        if (auto* field = old->GetComponent<InputField>(); field && field->IsFocused()) field->DeactivateInputField();
    if (element)
        if (auto* field = element->GetComponent<InputField>(); field && !field->IsFocused() && field->IsInteractable())
            field->ActivateInputField();
    Changed();
}

void FocusNavigator::Follow(Element* element) {
    if (_current.Get() == element) return;
    _current = WeakRef<Element>(element);
    // A field focused by a keyboard press keeps the ring; one focused by the real pointer loses
    // it.
    if (!_pressing) _ring = false;
    Changed();
}

void FocusNavigator::Changed() {
    _engine.RequestRender();
    OnFocusChanged.Invoke(_current.Get());
}

bool FocusNavigator::RingVisible() const {
    const Element* e = _current.Get();
    return _ring && e && e->ActiveInHierarchy();
}

void FocusNavigator::PointerUsed() {
    // During Press the pointer events come from the keyboard, so they must not hide the ring.
    if (_pressing || !_ring) return;
    _ring = false;
    _engine.RequestRender();
}

Element* FocusNavigator::Step(int delta) const {
    const std::vector<Element*> list = Focusables();
    if (list.empty()) return nullptr;
    const auto it = std::find(list.begin(), list.end(), _current.Get());
    if (it == list.end()) return delta > 0 ? list.front() : list.back();
    const long n = long(list.size());
    // Adding n keeps the value from going negative, as % keeps the sign in C++. With 4 elements,
    // stepping back from index 0 gives (0 - 1 + 4) % 4 = 3, the last one.
    const long index = ((it - list.begin()) + delta + n) % n;
    return list[size_t(index)];
}

Element* FocusNavigator::Neighbour(Direction direction) const {
    const std::vector<Element*> list = Focusables();
    if (list.empty()) return nullptr;
    Element* from = _current.Get();
    if (!from || std::find(list.begin(), list.end(), from) == list.end())
        return direction == Direction::Up || direction == Direction::Left ? list.back() : list.front();
    const QPointF c = ElementVisibility::ScreenRect(_engine, from).center();
    Element* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (Element* e : list) {
        if (e == from) continue;
        const QPointF d = ElementVisibility::ScreenRect(_engine, e).center() - c;
        // `along` is the distance in the wanted direction and `across` the sideways offset. Screen
        // y grows downwards, so Up negates it.
        double along = 0, across = 0;
        switch (direction) {
        case Direction::Up: along = -d.y(), across = d.x(); break;
        case Direction::Down: along = d.y(), across = d.x(); break;
        case Direction::Left: along = -d.x(), across = d.y(); break;
        case Direction::Right: along = d.x(), across = d.y(); break;
        }
        // Within 45 degrees of the direction: Left on a row's first item does not climb rows.
        if (along <= 1 || std::abs(across) > along) continue;
        // Straight ahead wins over nearer but off to the side.
        const double score = along + 2 * std::abs(across);
        // An element 100 ahead scores 100, while one 60 ahead and 30 aside scores 60 + 2 * 30 =
        // 120 and loses. On a tie the earlier one in reading order stays.
        if (score < bestScore) {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

bool FocusNavigator::Press(Element* element) {
    if (!element || !IsFocusable(element)) return false;
    _pressing = true;
    _engine.Input().Click(_engine.ScreenPointOf(element));
    _pressing = false;
    return true;
}

bool FocusNavigator::Cancel() {
    // Until a filter is set, Escape does nothing here.
    if (!_isCancel) return false;
    _engine.UpdateLayout();
    std::vector<Element*> all;
    Collect(_engine.Root(), &all);
    // The topmost back or close first: a popup's over the screen's under it.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Element* e = *it;
        if (!_isCancel(e) || !ElementVisibility::IsDrawn(_engine, e)) continue;
        if (IsFocusable(e)) return Press(e);
        // A popup's dim closes it, though its card covers the dim's centre: pressed directly, as
        // long as what lies at that centre belongs to the same popup.
        auto* button = e->GetComponent<Button>();
        if (!button || !button->TakesClicks() || !e->Parent()) continue;
        Element* hit = _engine.Input().RaycastWorld(_engine.ScreenToWorld(_engine.ScreenPointOf(e)));
        // The card and the dim share a parent, so a hit on the card passes. A hit outside that
        // parent, such as on another popup above, sends the search on to the next candidate.
        if (hit && (hit == e || hit->IsChildOf(e->Parent()))) return button->Press();
    }
    return false;
}

bool FocusNavigator::Handle(const KeyInput& key) {
    Element* next = nullptr;
    switch (key.key) {
    case KeyInput::Key::Tab: next = Step(+1); break;
    case KeyInput::Key::BackTab: next = Step(-1); break;
    case KeyInput::Key::Up: next = Neighbour(Direction::Up); break;
    case KeyInput::Key::Down: next = Neighbour(Direction::Down); break;
    case KeyInput::Key::Left: next = Neighbour(Direction::Left); break;
    case KeyInput::Key::Right: next = Neighbour(Direction::Right); break;
    case KeyInput::Key::Enter:
    case KeyInput::Key::Space: {
        Element* e = _current.Get();
        if (!IsFocusable(e)) return false;
        // The focus may have come from the pointer without a ring, so the ring is switched on
        // before the press.
        _ring = true;
        return Press(e);
    }
    case KeyInput::Key::Text:
        // A space that arrives as typed text is treated as the Space key.
        if (key.text == QStringLiteral(" ")) return Handle(KeyInput::Named(KeyInput::Key::Space));
        return false;
    case KeyInput::Key::Escape: return Cancel();
    default: return false;
    }
    if (!next) return false;
    // When the target is already focused, as with a single focusable element, this only shows the
    // ring, and the key still counts as used.
    SetFocus(next, true);
    return true;
}

} // namespace engine
