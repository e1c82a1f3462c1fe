#pragma once

#include "engine/core/ElementMap.h"
#include "engine/core/Object.h"

#include <QRectF>
#include <memory>

namespace engine {

class Element;
class Engine;
struct RenderContext;

// An optional part of an element. Every component gets the lifecycle calls; built-in ones use
// the few they need. The engine calls them; game code only overrides them.
class Component : public Object {
public:
    ~Component() override = default;

    Element* GetElement() const { return _element; }
    Engine* GetEngine() const;
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an element that is active in hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // ---- Hooks of the frame loop and the renderer ------------------------------------------
    // Multiplies the alpha of the element's subtree as drawn (canvas groups, disabled buttons).
    virtual double RenderOpacity() const { return 1; }
    // Scales the element's subtree about its pivot as drawn (a pressed button).
    virtual double RenderScale() const { return 1; }
    // Draws before the element's graphics, in world space (trails).
    virtual void PaintBehind(RenderContext& /*context*/) const {}
    // Lays out children (layout groups); run before every render and raycast.
    virtual void OnLayout() {}
    // The part of the element's space (y downwards, like RenderContext::rect) this component
    // may draw in; empty when it draws nothing there. Damage tracking repaints it on change.
    virtual QRectF PaintExtent(const QRectF& /*rect*/) const { return {}; }
    // The same for what it draws in world space (trails).
    virtual QRectF WorldPaintExtent() const { return {}; }
    // Seconds until this component needs a frame though nothing else does; 0 while it polls
    // something every frame. By default a component whose Update or LateUpdate does anything
    // polls; one that only reacts to calls (setters mark it dirty) needs none.
    virtual double NextFrameIn() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions note that they are empty, so the frame clock may sleep.
    virtual void Update() { _emptyUpdate = true; }
    virtual void LateUpdate() { _emptyLateUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // The element's own rect (anchors, size, pivot) changed.
    virtual void OnRectTransformChanged() {}
    // A child was added, removed, reordered, activated, deactivated or resized.
    virtual void OnChildrenChanged() {}

    // A copy for Element::Instantiate, or null when the component is not copied. References to
    // elements of the copied subtree are fixed afterwards in RemapReferences.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    virtual void RemapReferences(const ElementMap& /*map*/) {}

    // What this component draws changed: repaint its element.
    void MarkDirty() const;

private:
    friend class Element;
    friend class Engine;

    Element* _element = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledNotified = false;
    bool _started = false;
    bool _destroyed = false;
    bool _emptyUpdate = false;
    bool _emptyLateUpdate = false;
};

} // namespace engine

#include "engine/core/Element.h"

template <class T>
T* engine::Component::GetComponent() const {
    return _element ? _element->GetComponent<T>() : nullptr;
}
