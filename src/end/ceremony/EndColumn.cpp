/*
 * Lays out a full-height column inside the screen's safe area and stretches elements across a
 * parent's width at a height measured from its centre.
 */
#include "end/ceremony/EndColumn.h"

#include "engine/Engine.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"

using namespace engine;

Element* EndColumn::Create(Element* root, const QString& name) {
    Element* column = root->AddChild(name);
    column->Stretch();
    QMarginsF safe;
    if (Engine* engine = root->GetEngine()) safe = engine->SafeInsetsInCanvas();
    const double l = safe.left() + design::margin, r = safe.right() + design::margin;
    column->SetSizeDelta({-(l + r), 0});
    // Unequal sides shift the centre by half their difference: l = 60, r = 20 narrows by 80 and
    // moves 20 right.
    column->SetAnchoredPosition({(l - r) / 2, 0});
    return column;
}

void EndColumn::SpanWidth(Element* e, double y, double height, double inset) {
    e->SetAnchors({0, 0.5}, {1, 0.5});
    e->SetPivot({0.5, 0.5});
    e->SetSizeDelta({-2 * inset, height});
    e->SetAnchoredPosition({0, y});
}
