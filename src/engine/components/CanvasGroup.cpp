/*
 * Stores a subtree's opacity and input switches, and answers whether an element may be used or hit
 * by walking from it up through its ancestors' groups.
 */
#include "engine/components/CanvasGroup.h"

#include "engine/core/Element.h"

#include <algorithm>

namespace engine {

void CanvasGroup::SetAlpha(double alpha) {
    // Clamping comes before the comparison, so setting 1.5 on a group already at 1 changes nothing
    // and causes no redraw mark.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == _alpha) return;
    _alpha = alpha;
    MarkDirty();
}

bool CanvasGroup::AllowsInteraction(const Element* element) {
    for (const Element* e = element; e; e = e->Parent()) {
        for (auto* g : e->GetComponents<CanvasGroup>()) {
            if (!g->IsActiveAndEnabled()) continue;
            // The refusal is tested before the ignore flag, so a group with both still refuses. A
            // permitting group with the flag ends the walk, and a blocked ancestor above it no
            // longer counts.
            if (!g->_interactable) return false;
            if (g->_ignoreParentGroups) return true;
        }
    }
    return true;
}

bool CanvasGroup::AllowsRaycasts(const Element* element) {
    for (const Element* e = element; e; e = e->Parent()) {
        for (auto* g : e->GetComponents<CanvasGroup>()) {
            if (!g->IsActiveAndEnabled()) continue;
            if (!g->_blocksRaycasts) return false;
            if (g->_ignoreParentGroups) return true;
        }
    }
    return true;
}

std::unique_ptr<Component> CanvasGroup::Clone() const {
    auto c = std::make_unique<CanvasGroup>();
    c->_alpha = _alpha;
    c->_interactable = _interactable;
    c->_blocksRaycasts = _blocksRaycasts;
    c->_ignoreParentGroups = _ignoreParentGroups;
    return c;
}

} // namespace engine
