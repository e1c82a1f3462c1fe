#pragma once

#include "engine/components/Selectable.h"
#include "engine/core/Event.h"

namespace engine {

// A press and release on the button clicks it while it is interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    Button();

    Event<> OnClick;
    // The same click with the world position where the press went down.
    Event<Vector2> OnClickAt;

    // Clicks as if pressed (automation and keyboard shortcuts); refused while not interactable.
    bool Press();

    void OnPointerClick(const PointerEventData& event) override;
    // A button nobody listens to only keeps taps off what lies under it (a card over a dim).
    bool TakesClicks() const override { return IsInteractable() && (OnClick.HasListeners() || OnClickAt.HasListeners()); }

protected:
    std::unique_ptr<Component> Clone() const override;
};

} // namespace engine
