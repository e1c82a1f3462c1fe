/*
 * Finds elements by path and reports what a person could see or press there. Geometry and
 * visibility are read after a layout update, so answers match the current state of the elements.
 * Tap points and the interactable flag build on the visibility check, while Find and Tree turn the
 * same readings into JSON, for one element and for a whole subtree.
 */
#include "automation/ElementQuery.h"

#include "engine/Engine.h"
#include "engine/components/CanvasGroup.h"
#include "engine/components/Graphic.h"
#include "engine/components/InputField.h"
#include "engine/components/RectMask.h"
#include "engine/components/Selectable.h"
#include "engine/components/SoftMask.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "engine/input/ElementVisibility.h"
#include "engine/input/PointerHandlers.h"

#include <QStringList>
#include <cmath>

namespace automation {

namespace {

using engine::Component;
using engine::Element;

// Rounds to one decimal, halves away from zero: 12.34 gives 12.3, 0.25 gives 0.3 and -0.25 gives
// -0.3.
double Round1(double v) { return std::round(v * 10) / 10; }

std::string Quoted(const QString& s) { return "\"" + s.toStdString() + "\""; }

} // namespace

// A path with no names in it, such as "/", means the root. Returns null when nothing matches;
// error may be null if the caller needs no sentence.
Element* ElementQuery::Resolve(const std::string& path, std::string* error) const {
    const QString text = QString::fromStdString(path);
    const QStringList parts = text.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return _engine.Root();
    if (Element* found = _engine.Find(text)) return found;
    if (error) {
        // Name the first step that finds nothing, so a typo is easy to spot.
        QStringList prefix;
        // Tries ever longer prefixes. For "Menu/Lst/Row" with only "Menu" present, "Menu" is found
        // and "Menu/Lst" is not, so the message names "Lst" below "Menu". If every prefix is
        // found, the general message after the loop is used.
        for (const QString& part : parts) {
            prefix << part;
            if (!_engine.Find(prefix.join(u'/'))) {
                if (prefix.size() == 1)
                    *error = "No element named " + Quoted(part) + " on the screen (path " + Quoted(text) + ").";
                else
                    *error = "No element named " + Quoted(part) + " below " + Quoted(QStringList(prefix.mid(0, prefix.size() - 1)).join(u'/')) +
                             " (path " + Quoted(text) + ").";
                return nullptr;
            }
        }
        *error = "No element at path " + Quoted(text) + ".";
    }
    return nullptr;
}

bool ElementQuery::IsVisible(const Element* element) const {
    _engine.UpdateLayout();
    return engine::ElementVisibility::IsDrawn(_engine, element);
}

QRectF ElementQuery::ScreenRect(const Element* element) const {
    _engine.UpdateLayout();
    return engine::ElementVisibility::ScreenRect(_engine, element);
}

// A field on the element itself wins over one further down; null in gives null out.
engine::InputField* ElementQuery::InputFieldOf(const Element* element) const {
    if (!element) return nullptr;
    if (auto* f = element->GetComponent<engine::InputField>()) return f;
    return element->GetComponentInChildren<engine::InputField>(true);
}

// The element's own components come before those of its descendants, and a field before a plain
// text at each of the two steps. A field with nothing typed still yields its empty text; nullopt
// means no field or text was found.
std::optional<QString> ElementQuery::TextOf(const Element* element) const {
    if (!element) return std::nullopt;
    if (auto* f = element->GetComponent<engine::InputField>()) return f->GetText();
    if (auto* t = element->GetComponent<engine::Text>()) return t->GetText();
    if (auto* f = element->GetComponentInChildren<engine::InputField>(false)) return f->GetText();
    if (auto* t = element->GetComponentInChildren<engine::Text>(false)) return t->GetText();
    return std::nullopt;
}

// The placeholder is an element of its own, so its text may sit on it or below it.
std::optional<QString> ElementQuery::PlaceholderOf(const Element* element) const {
    const engine::InputField* f = InputFieldOf(element);
    if (!f || !f->Placeholder()) return std::nullopt;
    const Element* p = f->Placeholder();
    if (auto* t = p->GetComponent<engine::Text>()) return t->GetText();
    if (auto* t = p->GetComponentInChildren<engine::Text>(true)) return t->GetText();
    return std::nullopt;
}

// Every condition must hold: drawn, a click handler found, that handler not switched off, and the
// canvas groups letting both raycasts and interaction through.
bool ElementQuery::IsInteractable(const Element* element) const {
    if (!IsVisible(element)) return false;
    Component* handler = engine::ElementVisibility::ClickHandlerOf(element);
    if (!handler) return false;
    // Only a Selectable can be switched off this way; other handlers pass this step.
    if (auto* s = dynamic_cast<engine::Selectable*>(handler); s && !s->IsInteractable()) return false;
    return engine::CanvasGroup::AllowsRaycasts(element) && engine::CanvasGroup::AllowsInteraction(element);
}

// Returns the point to press with the element the raycast hits there, or a sentence for the first
// check that fails. The order matters: an inactive element is reported as such, not as invisible
// or covered.
std::variant<ElementQuery::TapPoint, std::string> ElementQuery::TapPointOf(Element* element, const std::string& path) const {
    const std::string name = "\"" + (path.empty() ? std::string("/") : path) + "\"";
    if (!element) return "No element " + name + ".";
    if (!element->ActiveInHierarchy()) return "Element " + name + " is not active.";
    if (!IsVisible(element)) return "Element " + name + " is not visible.";
    _engine.UpdateLayout();
    const QPointF point = element == _engine.Root()
                              ? QPointF(engine::Screen::Width() / 2.0, engine::Screen::Height() / 2.0)
                              : _engine.ScreenPointOf(element);
    // The right and bottom edges are outside: on a screen 1080 wide, x = 1079.5 passes and x =
    // 1080 fails.
    if (point.x() < 0 || point.y() < 0 || point.x() >= engine::Screen::Width() || point.y() >= engine::Screen::Height())
        return "The centre of " + name + " (" + std::to_string(int(point.x())) + ", " + std::to_string(int(point.y())) +
               ") is off the screen.";
    Element* hit = _engine.Input().Raycast(point);
    if (!hit)
        return "Nothing at the centre of " + name + " takes a press (no raycast target there).";
    // The press lands on the element, on something inside it, or falls through a part that takes
    // no press (a label) to what it sits on; anything else is on top of it.
    if (hit != element && !hit->IsChildOf(element) && !element->IsChildOf(hit))
        return "Element " + name + " is covered at its centre by \"" + PathOf(hit) + "\".";
    // hit can differ from element, for example a button when the path names the label on it.
    return TapPoint{point, hit};
}

// Depth-first search that stops at the first match; the comparison is case-sensitive. An inactive
// element ends its branch, but one that is merely not drawn does not, so its children are still
// searched.
bool ElementQuery::TextsContain(const Element* e, const QString& needle) const {
    if (!e->ActiveInHierarchy()) return false;
    const auto* field = e->GetComponent<engine::InputField>();
    const auto* text = e->GetComponent<engine::Text>();
    // The component tests come first, so the layout and visibility work is done only for elements
    // that hold text.
    if ((field || (text && text->IsActiveAndEnabled())) && IsVisible(e)) {
        if (field && field->GetText().contains(needle)) return true;
        if (text && text->IsActiveAndEnabled() && text->GetText().contains(needle)) return true;
    }
    for (int i = 0; i < e->ChildCount(); ++i)
        if (TextsContain(e->Child(i), needle)) return true;
    return false;
}

// Each element's text is matched by itself: "Hello" is not found when one element shows "Hel" and
// the next "lo".
bool ElementQuery::AnyVisibleTextContains(const QString& needle) const {
    _engine.UpdateLayout();
    return TextsContain(_engine.Root(), needle);
}

// Null and any element without a parent read as "/", which Resolve turns back into the root.
std::string ElementQuery::PathOf(const Element* element) {
    if (!element || !element->Parent()) return "/";
    return element->Path().toStdString();
}

// The order is x, y, width, height.
nlohmann::json ElementQuery::RectJson(const QRectF& r) {
    return nlohmann::json::array({Round1(r.x()), Round1(r.y()), Round1(r.width()), Round1(r.height())});
}

// element must not be null. The "text" key is always present, null when there is none, while
// "placeholder" is left out when there is none.
nlohmann::json ElementQuery::Find(const Element* element) const {
    nlohmann::json out;
    out["active"] = element->ActiveInHierarchy();
    out["visible"] = IsVisible(element);
    out["rect"] = RectJson(ScreenRect(element));
    const auto text = TextOf(element);
    out["text"] = text ? nlohmann::json(text->toStdString()) : nlohmann::json(nullptr);
    out["interactable"] = IsInteractable(element);
    if (const auto placeholder = PlaceholderOf(element)) out["placeholder"] = placeholder->toStdString();
    out["path"] = PathOf(element);
    return out;
}

// The starting element is listed even when inactive; only the levels below are filtered. Unlike
// TextOf, just the element's own text is used, so a label's words appear once, at the label, and
// not again on each parent.
nlohmann::json ElementQuery::Tree(const Element* element) const {
    nlohmann::json node;
    node["name"] = element->Name().toStdString();
    node["rect"] = RectJson(ScreenRect(element));
    if (auto* f = element->GetComponent<engine::InputField>()) node["text"] = f->GetText().toStdString();
    else if (auto* t = element->GetComponent<engine::Text>()) node["text"] = t->GetText().toStdString();
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < element->ChildCount(); ++i) {
        const Element* child = element->Child(i);
        // A child marked destroyed can still be in the child list, so it is skipped here with its
        // whole subtree.
        if (child->ActiveInHierarchy() && !child->IsDestroyed()) children.push_back(Tree(child));
    }
    // Leaves get an empty array, so readers can rely on the key.
    node["children"] = std::move(children);
    return node;
}

} // namespace automation
