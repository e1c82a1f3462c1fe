/*
 * Finds an element's slot or adds one, so repeated calls share it.
 */
#include "device/AvatarSlot.h"

#include "engine/core/Element.h"

AvatarSlot* AvatarSlot::Of(engine::Element* element) {
    if (!element) return nullptr;
    if (auto* slot = element->GetComponent<AvatarSlot>()) return slot;
    return element->AddComponent<AvatarSlot>();
}
