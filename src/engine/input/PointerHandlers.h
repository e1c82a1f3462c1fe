#pragma once

#include "engine/input/PointerEventData.h"

namespace engine {

// A component that takes part in pointer handling implements some of these. The input system
// gives each event to the first component implementing it on the hit element or its
// ancestors (nearest first) that is active and enabled.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

// A press and a release on the same handler, without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& event) = 0;
    // Whether a click would do anything now: keyboard focus and the screen reader offer only
    // what does. Selectables answer by their interactable state.
    virtual bool TakesClicks() const { return true; }
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
    virtual void OnDrag(const PointerEventData& event) = 0;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

// A press held still for InputSystem::LONG_PRESS_SECONDS, or a click of the secondary (right)
// button. A long press ends the press: its release clicks nothing.
class IPointerLongPressHandler {
public:
    virtual ~IPointerLongPressHandler() = default;
    virtual void OnPointerLongPress(const PointerEventData& event) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& event) = 0;
};

} // namespace engine
