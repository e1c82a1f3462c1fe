#pragma once

#include <QRectF>
#include <vector>

namespace engine {

class Component;
class Element;
class Engine;

// What the player can see and press of an element, as keyboard focus and the screen reader need
// it: drawn (active, not faded out, on the screen, not scrolled out of a mask), and pressable at
// its centre (a press there would reach its own click handler, not something on top of it).
class ElementVisibility {
public:
    // The renderer draws nothing at or below this opacity.
    static constexpr double INVISIBLE_OPACITY = 0.002;

    static bool IsDrawn(const Engine& engine, const Element* element);
    // The element's bounding box in virtual screen pixels (origin top-left).
    static QRectF ScreenRect(const Engine& engine, const Element* element);
    // The nearest active click handler on the element or above it: what a press on it reaches.
    static Component* ClickHandlerOf(const Element* element);
    // A press at the element's centre would reach `handler`.
    static bool PressReaches(Engine& engine, const Element* element, const Component* handler);
    // Sorted as a page is read: rows top to bottom (an element whose centre lies within half the
    // height of a row's first element joins that row), each row left to right.
    static std::vector<Element*> InReadingOrder(const Engine& engine, const std::vector<Element*>& elements);
};

} // namespace engine
