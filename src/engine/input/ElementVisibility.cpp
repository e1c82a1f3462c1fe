/*
 * Works out whether an element can be seen, where it lies on the screen and which click handler a
 * press on it would reach. IsDrawn climbs the ancestors once for opacity and scale and again for
 * masks, while ScreenRect serves both its screen test and the sorting in InReadingOrder.
 * PressReaches casts a ray at the element's centre and compares the handler found there with the
 * expected one. No state is kept and no layout update is requested here, so callers bring the
 * layout up to date first.
 */
#include "engine/input/ElementVisibility.h"

#include "engine/Engine.h"
#include "engine/components/RectMask.h"
#include "engine/components/SoftMask.h"
#include "engine/core/Screen.h"
#include "engine/input/PointerHandlers.h"

#include <algorithm>

namespace engine {

namespace {

bool Clips(const Element* e) {
    for (int i = 0; i < e->ComponentCount(); ++i) {
        const Component* c = e->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        if (dynamic_cast<const RectMask*>(c) || dynamic_cast<const SoftMask*>(c)) return true;
    }
    return false;
}

double OwnOpacity(const Element* e) {
    double opacity = 1;
    for (int i = 0; i < e->ComponentCount(); ++i) {
        const Component* c = e->ComponentAt(i);
        if (c->IsActiveAndEnabled()) opacity *= c->RenderOpacity();
    }
    return opacity;
}

} // namespace

bool ElementVisibility::IsDrawn(const Engine& engine, const Element* element) {
    if (!element || element->IsDestroyed() || !element->ActiveInHierarchy()) return false;
    double opacity = 1;
    // Opacity multiplies down the hierarchy: three levels at 0.1 give 0.001, which counts as
    // invisible although no single level is. A zero scale at any level flattens everything below
    // it.
    for (const Element* e = element; e; e = e->Parent()) {
        opacity *= OwnOpacity(e);
        const Vector2 s = e->Scale();
        if (s.x == 0 || s.y == 0) return false;
    }
    if (opacity <= INVISIBLE_OPACITY) return false;
    const Rect world = element->WorldRect();
    if (world.width <= 0 || world.height <= 0) return false;
    if (!ScreenRect(engine, element).intersects(QRectF(0, 0, Screen::Width(), Screen::Height()))) return false;
    // Starts at the parent, because an element's own mask clips its children. Partial overlap is
    // enough, but touching edges are not: an element starting at x = 100 is hidden by a mask
    // ending at 100.
    for (const Element* e = element->Parent(); e; e = e->Parent()) {
        if (!Clips(e)) continue;
        const Rect m = e->WorldRect();
        const bool overlaps = world.XMin() < m.XMax() && world.XMax() > m.XMin() && world.YMin() < m.YMax() &&
                              world.YMax() > m.YMin();
        if (!overlaps) return false;
    }
    return true;
}

QRectF ElementVisibility::ScreenRect(const Engine& engine, const Element* element) {
    if (!element) return {};
    // The bounds start inside out so that the first corner replaces them. Every corner is
    // compared, since rotation or a flipped axis can make any of them the extreme one.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Vector2& c : element->GetWorldCorners()) {
        const QPointF p = engine.WorldToScreen(c);
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

Component* ElementVisibility::ClickHandlerOf(const Element* from) {
    for (const Element* e = from; e; e = e->Parent()) {
        for (int i = 0; i < e->ComponentCount(); ++i) {
            Component* c = e->ComponentAt(i);
            if (c->IsActiveAndEnabled() && dynamic_cast<IPointerClickHandler*>(c)) return c;
        }
    }
    return nullptr;
}

bool ElementVisibility::PressReaches(Engine& engine, const Element* element, const Component* handler) {
    const QPointF point = engine.ScreenPointOf(element);
    // The far edges are exclusive: on a screen 1080 wide, x = 1079 is inside and 1080 is outside.
    if (point.x() < 0 || point.y() < 0 || point.x() >= Screen::Width() || point.y() >= Screen::Height()) return false;
    Element* hit = engine.Input().RaycastWorld(engine.ScreenToWorld(point));
    return hit && ClickHandlerOf(hit) == handler;
}

std::vector<Element*> ElementVisibility::InReadingOrder(const Engine& engine, const std::vector<Element*>& elements) {
    struct Item {
        Element* element;
        QRectF rect;
    };
    std::vector<Item> items;
    items.reserve(elements.size());
    for (Element* e : elements) items.push_back({e, ScreenRect(engine, e)});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.rect.center().y() < b.rect.center().y(); });
    std::vector<Element*> out;
    out.reserve(items.size());
    size_t i = 0;
    while (i < items.size()) {
        const QRectF& lead = items[i].rect;
        // A row is measured from its first element only, so it cannot creep downwards. With a lead
        // 100 tall centred at y = 200, a centre at 240 joins and one at 250 starts a new row. The
        // minimum of 1 still groups flat elements.
        size_t j = i + 1;
        while (j < items.size() && items[j].rect.center().y() - lead.center().y() < std::max(1.0, lead.height() / 2)) ++j;
        // This reorders the row in place, so `lead`, a reference into the list, must not be read
        // after it.
        std::stable_sort(items.begin() + long(i), items.begin() + long(j),
                         [](const Item& a, const Item& b) { return a.rect.center().x() < b.rect.center().x(); });
        for (size_t k = i; k < j; ++k) out.push_back(items[k].element);
        i = j;
    }
    return out;
}

} // namespace engine
