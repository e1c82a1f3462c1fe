#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/KeyInput.h"

#include <functional>
#include <vector>

namespace engine {

class Element;
class Engine;
class Component;

// Keyboard focus over whatever the player can press: Tab and BackTab walk the pressable
// elements in reading order (rows top to bottom, left to right within a row), the arrows move
// to the nearest one in their direction (the vote lists and grids), Enter and Space press the
// focused one through the pointer path, Escape presses the back or close button the screen
// shows. Only what a press at its centre would reach counts, so a popup keeps the focus inside
// itself. The ring shows from the first navigation key until the pointer is used again.
class FocusNavigator {
public:
    explicit FocusNavigator(Engine& engine);

    // The elements focus can reach now, in reading order.
    std::vector<Element*> Focusables() const;
    // Whether `element` can take the focus now.
    bool IsFocusable(const Element* element) const;

    Element* Current() const { return _current.Get(); }
    // Moves the focus (null clears it). A field that loses it ends its edit; one that gets it
    // starts one, so typing goes there.
    void SetFocus(Element* element, bool showRing = true);
    // Focus follows a field the pointer focused, without the ring.
    void Follow(Element* element);
    // The ring is drawn around Current() while this holds and Current() is focusable.
    bool RingVisible() const;
    // The pointer was used: the ring goes until the next navigation key.
    void PointerUsed();

    // Tab, BackTab, Up, Down, Left, Right, Enter, Space (or a typed " ") and Escape; answers
    // whether the key did something.
    bool Handle(const KeyInput& key);

    // Which elements Escape presses (the game names its back and close buttons).
    void SetCancelFilter(std::function<bool(const Element*)> filter) { _isCancel = std::move(filter); }

    Event<Element*> OnFocusChanged;

private:
    enum class Direction { Up, Down, Left, Right };
    // The element's own click handler, when it has one.
    Component* PressableOf(const Element* element) const;
    Element* Step(int delta) const;
    Element* Neighbour(Direction direction) const;
    bool Press(Element* element);
    bool Cancel();
    void Changed();

    Engine& _engine;
    WeakRef<Element> _current;
    bool _ring = false;
    bool _pressing = false;
    std::function<bool(const Element*)> _isCancel;
};

} // namespace engine
