#pragma once

#include "engine/core/Vector2.h"

#include <QPointF>

namespace engine {

class Element;

// One pointer event as handlers see it. Positions are world coordinates (canvas units, origin
// at the canvas centre, y up) unless named screen (virtual screen pixels, origin top-left).
struct PointerEventData {
    Vector2 position;      // where the pointer is now
    Vector2 pressPosition; // where it went down
    Vector2 delta;         // movement since the last event
    QPointF screenPosition;
    Element* pressTarget = nullptr; // the topmost raycast target under the press
    bool dragging = false;
    double scrollDelta = 0; // wheel steps, positive up
};

} // namespace engine
