/*
 * Answers Qt's queries about one element by reading its components at the moment of the call,
 * holding nothing but the screen and a weak reference. A lost reference gives empty text and
 * rectangle, no role and an invalid state. The presence of a field, a toggle or an active click
 * handler shapes the role, the state and the offered actions. Actions travel back into the engine
 * through the focus navigator and its key input.
 */
#include "engine/access/AccessibleElement.h"

#include "engine/Engine.h"
#include "engine/access/AccessibleNames.h"
#include "engine/access/AccessibleScreen.h"
#include "engine/components/Button.h"
#include "engine/components/InputField.h"
#include "engine/components/Selectable.h"
#include "engine/components/Toggle.h"
#include "engine/input/ElementVisibility.h"
#include "engine/input/PointerHandlers.h"

namespace engine {

namespace {

// The element's own click handler (not one above it).
Component* FirstClickHandler(const Element* e) {
    for (int i = 0; i < e->ComponentCount(); ++i)
        if (Component* c = e->ComponentAt(i); c->IsActiveAndEnabled() && dynamic_cast<IPointerClickHandler*>(c)) return c;
    return nullptr;
}

} // namespace

AccessibleElement::AccessibleElement(const AccessibleScreen& screen, Element* element)
    : _screen(screen), _element(element) {}

bool AccessibleElement::isValid() const {
    const Element* e = _element.Get();
    // A reference that still resolves may lead to an element already marked destroyed, so both are
    // tested. AccessibleScreen::InterfaceOf discards interfaces on this answer.
    return e && !e->IsDestroyed();
}

QWindow* AccessibleElement::window() const { return _screen.window(); }

QAccessibleInterface* AccessibleElement::parent() const { return const_cast<AccessibleScreen*>(&_screen); }

QString AccessibleElement::text(QAccessible::Text t) const {
    const Element* e = _element.Get();
    if (!e) return {};
    switch (t) {
    case QAccessible::Name: return AccessibleNames::NameOf(e);
    case QAccessible::Value:
        if (auto* field = e->GetComponent<InputField>()) return field->GetText();
        return {};
    default: return {};
    }
}

QRect AccessibleElement::rect() const {
    const Element* e = _element.Get();
    if (!e) return {};
    return _screen.ToDesktopRect(ElementVisibility::ScreenRect(_screen.GetEngine(), e));
}

QAccessible::Role AccessibleElement::role() const {
    const Element* e = _element.Get();
    if (!e) return QAccessible::NoRole;
    // The order decides: a toggle that also handles clicks is a check box or, within a group, a
    // radio button, and only what is left can be a plain button.
    if (e->GetComponent<InputField>()) return QAccessible::EditableText;
    if (auto* toggle = e->GetComponent<Toggle>()) return toggle->Group() ? QAccessible::RadioButton : QAccessible::CheckBox;
    if (FirstClickHandler(e)) return QAccessible::Button;
    return QAccessible::StaticText;
}

QAccessible::State AccessibleElement::state() const {
    QAccessible::State s;
    const Element* e = _element.Get();
    if (!e) {
        s.invalid = true;
        return s;
    }
    Engine& engine = _screen.GetEngine();
    if (Component* handler = FirstClickHandler(e)) {
        s.focusable = true;
        s.focused = engine.Input().Navigator().Current() == e;
        // FirstClickHandler returns only components that pass this same cast, so the result is not
        // null here.
        s.disabled = !dynamic_cast<IPointerClickHandler*>(handler)->TakesClicks();
        if (auto* selectable = e->GetComponent<Selectable>()) s.pressed = selectable->IsPressed();
    }
    if (auto* toggle = e->GetComponent<Toggle>()) {
        s.checkable = true;
        s.checked = toggle->IsOn();
    }
    if (auto* field = e->GetComponent<InputField>()) {
        s.editable = true;
        // The navigator's focus found above is kept; the field's own focus can only add to it.
        s.focused = s.focused || field->IsFocused();
    } else if (!FirstClickHandler(e)) {
        s.readOnly = true;
    }
    return s;
}

void* AccessibleElement::interface_cast(QAccessible::InterfaceType type) {
    // The action interface is the second base class, so the cast moves the pointer to that part. A
    // plain this passed as void* would lose the shift.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList AccessibleElement::actionNames() const {
    const Element* e = _element.Get();
    if (!e || !FirstClickHandler(e)) return {};
    if (e->GetComponent<Toggle>()) return {toggleAction(), setFocusAction()};
    return {pressAction(), setFocusAction()};
}

void AccessibleElement::doAction(const QString& actionName) {
    Element* e = _element.Get();
    if (!e) return;
    FocusNavigator& navigator = _screen.GetEngine().Input().Navigator();
    if (!navigator.IsFocusable(e)) return;
    // Focus has to move first, since the Enter key sent below names no element. A set-focus action
    // ends here.
    navigator.SetFocus(e);
    if (actionName == pressAction() || actionName == toggleAction())
        _screen.GetEngine().Input().Key(KeyInput::Named(KeyInput::Key::Enter));
}

} // namespace engine
