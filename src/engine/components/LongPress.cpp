/*
 * Forwards a long press to OnLongPress with its press position; clones start without listeners.
 */
#include "engine/components/LongPress.h"

namespace engine {

void LongPress::OnPointerLongPress(const PointerEventData& event) { OnLongPress.Invoke(event.pressPosition); }

std::unique_ptr<Component> LongPress::Clone() const { return std::make_unique<LongPress>(); }

} // namespace engine
