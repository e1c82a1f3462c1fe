/*
 * Places an element's active children in a row inside its padded rect. Setters and change notices
 * only mark the layout dirty; OnLayout then calls Rebuild, which measures the children, shares out
 * spare width and positions them. PreferredWidth measures the same filtered list but moves
 * nothing.
 */
#include "engine/components/HorizontalLayout.h"

#include "engine/components/LayoutElement.h"
#include "engine/core/Element.h"

#include <algorithm>

namespace engine {

std::vector<Element*> HorizontalLayout::LaidOutChildren() const {
    std::vector<Element*> out;
    const Element* e = GetElement();
    for (int i = 0; i < e->ChildCount(); ++i) {
        Element* c = e->Child(i);
        if (!c->ActiveSelf() || c->IsDestroyed()) continue;
        if (auto* le = c->GetComponent<LayoutElement>(); le && le->ignoreLayout) continue;
        out.push_back(c);
    }
    if (_reverse) std::reverse(out.begin(), out.end());
    return out;
}

// Later sources win, per axis: the current size, then a Text's preferred size, then a
// LayoutElement's. A negative preferred value there means unset.
Vector2 HorizontalLayout::PreferredSizeOf(const Element* child) {
    Vector2 size = child->Size();
    if (auto* t = child->GetComponent<Text>()) size = t->PreferredSize();
    if (auto* le = child->GetComponent<LayoutElement>()) {
        if (le->preferredWidth >= 0) size.x = le->preferredWidth;
        if (le->preferredHeight >= 0) size.y = le->preferredHeight;
    }
    return size;
}

double HorizontalLayout::PreferredWidth() const {
    const auto children = LaidOutChildren();
    double w = _padding.left + _padding.right;
    for (size_t i = 0; i < children.size(); ++i) {
        w += _controlWidth ? PreferredSizeOf(children[i]).x : children[i]->Width();
        if (i > 0) w += _spacing;
    }
    return w;
}

void HorizontalLayout::Rebuild() {
    // Cleared before the work, so a change of this element's own rect during it still asks for
    // another pass.
    _dirty = false;
    Element* self = GetElement();
    if (!self) return;
    // While set, OnChildrenChanged is ignored; otherwise the edits below could mark the layout
    // dirty again.
    _rebuilding = true;
    const auto children = LaidOutChildren();
    const Rect r = self->GetRect();
    const double innerW = std::max(0.0, r.width - _padding.left - _padding.right);
    const double innerH = std::max(0.0, r.height - _padding.top - _padding.bottom);

    std::vector<Vector2> sizes;
    sizes.reserve(children.size());
    double total = 0, flexible = 0;
    for (Element* c : children) {
        Vector2 s = c->Size();
        if (_controlWidth || _controlHeight) {
            const Vector2 pref = PreferredSizeOf(c);
            if (_controlWidth) s.x = pref.x;
            if (_controlHeight) s.y = _expandHeight ? innerH : pref.y;
        }
        if (_controlHeight && _expandHeight) s.y = innerH;
        sizes.push_back(s);
        total += s.x;
        double flex = _expandWidth ? 1 : 0;
        // Only a positive flexibleWidth replaces the weight, so 0 does not opt a child out of
        // forced expansion.
        if (auto* le = c->GetComponent<LayoutElement>(); le && le->flexibleWidth > 0) flex = le->flexibleWidth;
        flexible += flex;
    }
    if (!children.empty()) total += _spacing * double(children.size() - 1);
    const double spare = innerW - total;
    // Spare 90 over weights 1 and 2 adds 30 and 60. The row then fills the inner width, leaving
    // nothing to align.
    if (_controlWidth && spare > 0 && flexible > 0) {
        for (size_t i = 0; i < children.size(); ++i) {
            double flex = _expandWidth ? 1 : 0;
            if (auto* le = children[i]->GetComponent<LayoutElement>(); le && le->flexibleWidth > 0) flex = le->flexibleWidth;
            sizes[i].x += spare * flex / flexible;
        }
        total = innerW;
    }

    const int col = int(_alignment) % 3; // 0 left, 1 centre, 2 right
    const int row = int(_alignment) / 3; // 0 upper, 1 middle, 2 lower
    double x = _padding.left;
    // A row too wide for the rect starts at the left padding whatever the alignment, and runs over
    // on the right.
    if (total < innerW) x += (innerW - total) * (col / 2.0);
    for (size_t i = 0; i < children.size(); ++i) {
        Element* c = children[i];
        const Vector2 s = sizes[i];
        // Children hang from the top-left corner, as layout groups place them.
        c->SetAnchors({0, 1}, {0, 1});
        if (_controlWidth || _controlHeight) c->SetSizeDelta(s);
        const Vector2 pivot = c->Pivot();
        const double y = _padding.top + (innerH - s.y) * (row / 2.0);
        // Offsets go down as negative y, and the pivot counts from the child's bottom. With x 10,
        // y 5, size 40 by 20 and a central pivot this gives (30, -15).
        c->SetAnchoredPosition({x + pivot.x * s.x, -(y + (1 - pivot.y) * s.y)});
        x += s.x + _spacing;
    }
    _rebuilding = false;
}

// The copy's _dirty starts true, so its first OnLayout rebuilds.
std::unique_ptr<Component> HorizontalLayout::Clone() const {
    auto c = std::make_unique<HorizontalLayout>();
    c->_spacing = _spacing;
    c->_padding = _padding;
    c->_alignment = _alignment;
    c->_controlWidth = _controlWidth;
    c->_controlHeight = _controlHeight;
    c->_expandWidth = _expandWidth;
    c->_expandHeight = _expandHeight;
    c->_reverse = _reverse;
    return c;
}

} // namespace engine
