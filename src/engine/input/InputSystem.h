#pragma once

#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/input/KeyInput.h"
#include "engine/input/PointerEventData.h"

#include <QPointF>

namespace engine {

class Component;
class Element;
class Engine;
class InputField;

// Pointer and key input, from the window or from automation through the same calls.
// Positions are virtual screen pixels with the origin at the top-left. A press and a release
// on the same topmost raycast target's handler click it, unless the pointer was dragged in
// between; handlers get world positions.
class InputSystem {
public:
    // Movement (in screen pixels) after which a press becomes a drag.
    static constexpr double DRAG_THRESHOLD = 10;

    explicit InputSystem(Engine& engine);

    void PointerDown(QPointF screen);
    void PointerMove(QPointF screen);
    void PointerUp(QPointF screen);
    // A press and release at one point.
    void Click(QPointF screen);
    // Press, a few moves along the line, release.
    void Drag(QPointF from, QPointF to, int steps = 8);
    void Scroll(QPointF screen, double steps);
    // Drops the current press without a click (the window lost focus).
    void Cancel();
    bool IsPointerDown() const { return _down; }

    // Keys and typed text go to the focused input field.
    bool Key(const KeyInput& key);
    bool TypeText(const QString& text) { return Key(KeyInput::Typed(text)); }

    // The topmost element with a raycast-target graphic under the point, or null.
    Element* Raycast(QPointF screen) const;
    Element* RaycastWorld(Vector2 world) const;

    InputField* Focused() const;
    void SetFocus(InputField* field);
    void ClearFocus(InputField* field);

private:
    PointerEventData MakeEvent(QPointF screen) const;
    void Flush();

    Engine& _engine;
    bool _down = false;
    bool _dragging = false;
    QPointF _pressScreen;
    Vector2 _pressWorld;
    Vector2 _lastWorld;
    WeakRef<Element> _pressHit;
    WeakRef<Component> _downHandler;
    WeakRef<Component> _clickHandler;
    WeakRef<Component> _dragHandler;
    WeakRef<InputField> _focused;
};

} // namespace engine
