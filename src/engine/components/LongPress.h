#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/PointerHandlers.h"

namespace engine {

// Makes its element (and the raycast targets below it) take a long press or a right click;
// OnLongPress gets the world position where the press went down. A press on a child button still clicks that button
// when it is released before the long press is due.
class LongPress : public Component, public IPointerLongPressHandler {
public:
    Event<Vector2> OnLongPress;

    void OnPointerLongPress(const PointerEventData& event) override;

protected:
    std::unique_ptr<Component> Clone() const override;
};

} // namespace engine
