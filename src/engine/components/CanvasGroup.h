#pragma once

#include "engine/core/Component.h"

namespace engine {

// Shared opacity and interactivity of an element's subtree.
class CanvasGroup : public Component {
public:
    double Alpha() const { return _alpha; }
    void SetAlpha(double alpha);
    bool Interactable() const { return _interactable; }
    // Also fades the selectables below that show a disabled look.
    void SetInteractable(bool value) { if (value != _interactable) { _interactable = value; MarkDirty(); } }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { if (value != _ignoreParentGroups) { _ignoreParentGroups = value; MarkDirty(); } }

    double RenderOpacity() const override { return IsActiveAndEnabled() ? _alpha : 1.0; }

    // Whether the groups on `element` and its ancestors let its selectables be used.
    static bool AllowsInteraction(const class Element* element);
    static bool AllowsRaycasts(const class Element* element);

protected:
    std::unique_ptr<Component> Clone() const override;

private:
    double _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

} // namespace engine
