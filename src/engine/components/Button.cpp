#include "engine/components/Button.h"

namespace engine {

Button::Button() { SetPressedScale(0.96); }

bool Button::Press() {
    if (!IsInteractable()) return false;
    const Vector2 at = GetElement() ? GetElement()->Position() : Vector2{};
    OnClick.Invoke();
    OnClickAt.Invoke(at);
    return true;
}

void Button::OnPointerClick(const PointerEventData& event) {
    if (!IsInteractable()) return;
    OnClick.Invoke();
    OnClickAt.Invoke(event.pressPosition);
}

std::unique_ptr<Component> Button::Clone() const {
    // Listeners are code bound to one object; a copy starts without them.
    auto c = std::make_unique<Button>();
    CopySelectableTo(*c);
    return c;
}

} // namespace engine
