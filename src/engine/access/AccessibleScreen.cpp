/*
 * Presents the element tree to Qt as a flat list of children under the window. Exposed rebuilds
 * that list from the live tree, and the child queries work on its result, so an index holds only
 * until the tree changes. InterfaceOf turns an element into a Qt interface and remembers its id in
 * _ids, which the const queries also update. Focus changes arrive through the navigator
 * subscription and go out as Qt events.
 */
#include "engine/access/AccessibleScreen.h"

#include "engine/Engine.h"
#include "engine/access/AccessibleElement.h"
#include "engine/components/InputField.h"
#include "engine/components/Selectable.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "engine/input/ElementVisibility.h"
#include "engine/input/PointerHandlers.h"

#include <algorithm>

namespace engine {

namespace {

struct Walk {
    std::vector<Element*> elements; // drawing order
    std::unordered_map<const Element*, size_t> order;
};

// Parents come before their children and siblings keep their order, so a higher index means drawn
// later. An inactive element leaves out its whole subtree.
void Collect(Element* e, Walk* walk) {
    if (!e->ActiveInHierarchy()) return;
    walk->order[e] = walk->elements.size();
    walk->elements.push_back(e);
    for (int i = 0; i < e->ChildCount(); ++i) Collect(e->Child(i), walk);
}

bool IsPressable(const Element* e) {
    for (int i = 0; i < e->ComponentCount(); ++i) {
        const Component* c = e->ComponentAt(i);
        if (c->IsActiveAndEnabled() && dynamic_cast<const IPointerClickHandler*>(c)) return true;
    }
    return false;
}

bool Says(const Element* e) {
    const auto* t = e->GetComponent<Text>();
    return t && t->IsActiveAndEnabled() && !t->GetText().trimmed().isEmpty();
}

// Inside a pressable element (its label) or a field (its text and placeholder).
bool InsidePressable(const Element* e) {
    // Starts at the parent, so a pressable element does not count as lying inside itself.
    for (const Element* p = e->Parent(); p; p = p->Parent())
        if (IsPressable(p)) return true;
    return false;
}

} // namespace

AccessibleScreen::AccessibleScreen(Engine& engine, QWindow* window, ToDesktop toDesktop)
    : _engine(engine), _window(window), _toDesktop(std::move(toDesktop)) {
    _focus = engine.Input().Navigator().OnFocusChanged.Subscribe([this](Element* e) { OnFocusMoved(e); });
}

AccessibleScreen::~AccessibleScreen() {
    // The element interfaces hold a reference to this screen, so they have to be deleted before it
    // is gone.
    for (const auto& [element, id] : _ids) QAccessible::deleteAccessibleInterface(id);
}

std::vector<Element*> AccessibleScreen::Exposed() const {
    // Positions must be current before the visibility and hit tests below read them.
    _engine.UpdateLayout();
    Walk walk;
    Collect(_engine.Root(), &walk);
    std::vector<Element*> shown;
    for (Element* e : walk.elements) {
        const bool pressable = IsPressable(e);
        // Only texts are dropped for lying inside something pressable; a button nested in a
        // pressable card stays in the list.
        if (!pressable && (!Says(e) || InsidePressable(e))) continue;
        if (!ElementVisibility::IsDrawn(_engine, e)) continue;
        // Hidden under something drawn later (a popup's dim): not on the screen for the player.
        const QPointF centre = _engine.ScreenPointOf(e);
        // The hit test looks at the centre point alone. If nothing is hit there, the element stays
        // listed.
        if (Element* hit = _engine.Input().RaycastWorld(_engine.ScreenToWorld(centre))) {
            const bool related = hit == e || hit->IsChildOf(e) || e->IsChildOf(hit);
            // A hit on the element's own child or ancestor does not hide it. Otherwise the drawing
            // order decides: a dim at index 40 hides a button at 12, while a hit at index 5 does
            // not.
            if (!related && walk.order[hit] > walk.order[e]) continue;
        }
        shown.push_back(e);
    }
    // Reading order, as the keyboard walks it.
    return ElementVisibility::InReadingOrder(_engine, shown);
}

QAccessibleInterface* AccessibleScreen::InterfaceOf(Element* element) const {
    if (!element) return nullptr;
    // Drop the interfaces of elements that are gone.
    for (auto it = _ids.begin(); it != _ids.end();) {
        QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second);
        // This sweep has to run before the lookup below. The map is keyed by address, and a new
        // element may be created where a dead one was; a leftover entry would then return the dead
        // element's interface.
        if (!iface || !iface->isValid()) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = _ids.erase(it);
        } else {
            ++it;
        }
    }
    if (auto it = _ids.find(element); it != _ids.end()) return QAccessible::accessibleInterface(it->second);
    auto* iface = new AccessibleElement(*this, element);
    // Registering hands the interface to Qt's cache, which owns it from here on; this class keeps
    // only the id and removes the interface through deleteAccessibleInterface.
    _ids[element] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

QRect AccessibleScreen::ToDesktopRect(const QRectF& r) const { return _toDesktop ? _toDesktop(r) : r.toAlignedRect(); }

QAccessibleInterface* AccessibleScreen::child(int index) const {
    const auto list = Exposed();
    // An index from an earlier, longer list may be out of range by now and gives null.
    return index >= 0 && index < int(list.size()) ? InterfaceOf(list[size_t(index)]) : nullptr;
}

int AccessibleScreen::childCount() const { return int(Exposed().size()); }

int AccessibleScreen::indexOfChild(const QAccessibleInterface* child) const {
    auto* e = dynamic_cast<const AccessibleElement*>(child);
    // Null and interfaces of other types both fail the cast and give -1.
    if (!e) return -1;
    const auto list = Exposed();
    const auto it = std::find(list.begin(), list.end(), e->GetElement());
    return it == list.end() ? -1 : int(it - list.begin());
}

QAccessibleInterface* AccessibleScreen::childAt(int x, int y) const {
    // The last in reading order whose box holds the point: the smaller one inside a card.
    QAccessibleInterface* found = nullptr;
    for (Element* e : Exposed())
        if (ToDesktopRect(ElementVisibility::ScreenRect(_engine, e)).contains(x, y)) found = InterfaceOf(e);
    return found;
}

QAccessibleInterface* AccessibleScreen::focusChild() const {
    Element* e = _engine.Input().Navigator().Current();
    if (!e) return nullptr;
    const auto list = Exposed();
    // A focused element that is covered or not drawn is not reported, so the answer agrees with
    // the children listed.
    return std::find(list.begin(), list.end(), e) != list.end() ? InterfaceOf(e) : nullptr;
}

QString AccessibleScreen::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) return _window ? _window->title() : QStringLiteral("Whovote");
    return {};
}

QRect AccessibleScreen::rect() const {
    // The QPointer turns null when the window is destroyed; the virtual screen's size then stands
    // in for it.
    if (_window) return QRect(_window->mapToGlobal(QPoint(0, 0)), _window->size());
    return ToDesktopRect(QRectF(0, 0, Screen::Width(), Screen::Height()));
}

QAccessible::State AccessibleScreen::state() const {
    QAccessible::State s;
    s.active = _window ? _window->isActive() : true;
    s.focusable = true;
    s.focused = s.active;
    return s;
}

void AccessibleScreen::OnFocusMoved(Element* element) {
    // With no accessibility client active, no interface is created just for a focus change.
    if (!element || !QAccessible::isActive()) return;
    if (QAccessibleInterface* iface = InterfaceOf(element)) {
        QAccessibleEvent event(iface, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace engine
