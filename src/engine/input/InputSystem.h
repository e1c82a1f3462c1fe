#pragma once

#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/input/FocusNavigator.h"
#include "engine/input/KeyInput.h"
#include "engine/input/PointerEventData.h"

#include <QDateTime>
#include <QPointF>

namespace engine {

class Component;
class Element;
class Engine;
class InputField;

// Pointer and key input, from the window or from automation through the same calls.
// Positions are virtual screen pixels with the origin at the top-left. A press and a release
// on the same topmost raycast target's handler click it, unless the pointer was dragged in
// between or held still long enough to be a long press; handlers get world positions.
class InputSystem {
public:
    // Movement (in screen pixels) after which a press becomes a drag.
    static constexpr double DRAG_THRESHOLD = 10;
    // A press held this long without a drag is a long press (wall-clock seconds).
    static constexpr double LONG_PRESS_SECONDS = 0.5;

    explicit InputSystem(Engine& engine);

    void PointerDown(QPointF screen);
    void PointerMove(QPointF screen);
    void PointerUp(QPointF screen);
    // A press and release at one point.
    void Click(QPointF screen);
    // Press, a few moves along the line, release.
    void Drag(QPointF from, QPointF to, int steps = 8);
    void Scroll(QPointF screen, double steps);
    // A click of the secondary (right) button: the long-press handler under the point gets it
    // at once. False when nothing there takes a long press.
    bool SecondaryClick(QPointF screen);
    // Called by the engine every frame: a press held long enough becomes a long press.
    void Update();
    // Seconds until a press held still becomes a long press; infinity when none can.
    double NextFrameIn() const;
    // Drops the current press without a click (the window lost focus).
    void Cancel();
    bool IsPointerDown() const { return _down; }

    // Keys and typed text go to the focused input field; what it leaves (and Tab, BackTab
    // always) goes to keyboard navigation.
    bool Key(const KeyInput& key);
    bool TypeText(const QString& text) { return Key(KeyInput::Typed(text)); }

    // The topmost element with a raycast-target graphic under the point, or null.
    Element* Raycast(QPointF screen) const;
    Element* RaycastWorld(Vector2 world) const;

    InputField* Focused() const;
    void SetFocus(InputField* field);
    void ClearFocus(InputField* field);

    FocusNavigator& Navigator() { return _navigator; }
    const FocusNavigator& Navigator() const { return _navigator; }

private:
    PointerEventData MakeEvent(QPointF screen) const;
    void Flush();
    void FireLongPress(QPointF screen);
    bool LongPressDue() const;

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
    WeakRef<Component> _longPressHandler;
    QDateTime _pressTime;
    QPointF _lastScreen;
    WeakRef<InputField> _focused;
    FocusNavigator _navigator;
};

} // namespace engine
