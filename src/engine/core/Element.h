#pragma once

#include "engine/core/ElementMap.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Component;
class Engine;

// A node of the UI tree: a name, owned children in sibling order, activation, owned components
// and a rect transform. The transform computes local and world rectangles the way a mobile
// engine's rect transform does: the anchors are fractions of the parent's rect, the pivot is a
// fraction of the own rect, the anchored position places the pivot relative to the anchor
// reference point (y upwards), and the size delta adds to the anchored size.
//
// World coordinates are canvas units with the origin at the canvas centre.
class Element final : public Object {
public:
    ~Element() override;

    // ---- Tree ------------------------------------------------------------------------------
    Element* AddChild(const QString& name);
    Element* Parent() const { return _parent; }
    int ChildCount() const { return int(_children.size()); }
    Element* Child(int index) const;
    const QString& Name() const { return _name; }
    void SetName(const QString& name) { _name = name; }
    Engine* GetEngine() const { return _engine; }

    // Moves this element (and its subtree) under `parent`, as its last child. With
    // worldPositionStays the world placement is kept by adjusting the anchored position,
    // rotation and scale against the new parent.
    void SetParent(Element* parent, bool worldPositionStays = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Element* ancestor) const;

    // First match depth-first. Each "/"-separated name is looked for among the descendants of
    // the previous match (at any depth), so "LobbyView/btnContinue" finds the button wherever it
    // sits under the view. Inactive elements are found too.
    Element* Find(QStringView path) const;
    // Names from the child of the canvas down to this element: "LobbyView/panel/btnContinue".
    QString Path() const;

    // A copy of `source` and its subtree (rect transforms, activation, copyable components)
    // under `parent`. With worldPositionStays the copy keeps the source's world placement.
    static Element* Instantiate(const Element* source, Element* parent, bool worldPositionStays = false);

    // Ends the element at once: its behaviours get OnDisable and OnDestroy, weak references
    // turn null, it leaves the tree; its memory goes when the engine reaches a safe point.
    void Destroy();
    bool IsDestroyed() const { return _destroyed; }
    void DestroyChildren();

    // ---- Activation ------------------------------------------------------------------------
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // ---- Components ------------------------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Element* e = this; e; e = e->_parent)
            if (auto* t = e->GetComponent<T>()) return t;
        return nullptr;
    }
    int ComponentCount() const { return int(_components.size()); }
    Component* ComponentAt(int index) const;
    void RemoveComponent(Component* component);

    // ---- Rect transform --------------------------------------------------------------------
    Vector2 AnchorMin() const { return _anchorMin; }
    Vector2 AnchorMax() const { return _anchorMax; }
    Vector2 Pivot() const { return _pivot; }
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    Vector2 SizeDelta() const { return _sizeDelta; }
    double RotationZ() const { return _rotationZ; }
    Vector2 Scale() const { return _scale; }

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetAnchor(Vector2 both) { SetAnchors(both, both); }
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPositionX(double x) { SetAnchoredPosition({x, _anchoredPosition.y}); }
    void SetAnchoredPositionY(double y) { SetAnchoredPosition({_anchoredPosition.x, y}); }
    void SetSizeDelta(Vector2 v);
    void SetRotationZ(double degrees);
    void SetScale(Vector2 v);
    void SetScale(double uniform) { SetScale(Vector2{uniform, uniform}); }

    // The rect in the element's own space, relative to its pivot.
    Rect GetRect() const;
    Vector2 Size() const { return GetRect().Size(); }
    double Width() const { return GetRect().width; }
    double Height() const { return GetRect().height; }
    // Sets the size delta so the rect gets this size with the current anchors.
    void SetSize(Vector2 size);
    void SetWidth(double w) { SetSize({w, Height()}); }
    void SetHeight(double h) { SetSize({Width(), h}); }
    // Anchors spanning the parent, zero size delta and position: the element fills its parent.
    void Stretch();
    // Anchor, pivot and anchored position in one call for the common fixed-size placement.
    void Place(Vector2 anchorAndPivot, Vector2 anchoredPosition, Vector2 size);

    // The pivot's position in the parent's space, relative to the parent's pivot.
    Vector2 LocalPosition() const;
    void SetLocalPosition(Vector2 local);
    // The pivot's world position.
    Vector2 Position() const;
    void SetPosition(Vector2 world);

    // Element space to world (y up). Its translation is the world position of the pivot.
    QTransform LocalToWorld() const;
    QTransform WorldToLocal() const;
    Vector2 TransformPoint(Vector2 local) const;
    Vector2 InverseTransformPoint(Vector2 world) const;
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> GetWorldCorners() const;
    // Bounds of the world corners.
    Rect WorldRect() const;
    // Whether a world point lies inside the (possibly rotated) rect.
    bool ContainsWorldPoint(Vector2 world) const;

    // The local transform relative to the parent's space.
    QTransform LocalMatrix() const;
    // The same computations against a known parent rect (the renderer walks the tree with it).
    Rect RectIn(const Rect& parentRect) const;
    Vector2 LocalPositionIn(const Rect& parentRect) const;
    QTransform LocalMatrixIn(const Rect& parentRect) const;

    // ---- Damage ----------------------------------------------------------------------------
    // What this element or its subtree draws has changed: the next frame repaints the area it
    // was last drawn in and the one it is drawn in now. Components call it from their setters;
    // nothing happens for an element that is not shown.
    void MarkDirty();
    // The screen pixels this element and its subtree covered when last drawn.
    QRect DrawnBounds() const { return _drawnBounds; }
    // Rises whenever this element's drawing or anything in its subtree changes, but not when
    // only this element's own position, turn or scale moves.
    std::uint64_t ContentStamp() const { return _contentStamp; }
    // The window's picture of this element and its subtree drawn unturned, while the element
    // is drawn turned (the renderer's); let go when the element is hidden.
    struct SubtreePicture {
        virtual ~SubtreePicture() = default;
        QRectF bounds; // in the element's drawing space
        double scale = 0, opacity = 0;
        std::uint64_t stamp = 0, frame = 0;
        qsizetype bytes = 0; // what its pixels hold
    };
    std::unique_ptr<SubtreePicture>& TurnedPicture() const { return _picture; }

private:
    friend class Engine;
    friend class Renderer;
    Element(Engine* engine, Element* parent, const QString& name);

    void AttachComponent(std::unique_ptr<Component> component);
    void SyncActivation();
    void DestroyComponents();
    void ReleaseSubtree();
    void NotifyRectChanged();
    // Marks a change of this element's own placement (position, turn, scale): its subtree's
    // drawing, seen from the element itself, stays the same.
    void MarkMoved();
    void StampContent(Element* from);
    void NotifyParentChildrenChanged();
    std::unique_ptr<Element> DetachFromParent();
    Element* FindDescendant(const QStringList& parts, int index) const;
    static Element* CloneInto(const Element* source, Element* parent, ElementMap& map);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (const auto& child : _children) child->CollectInChildren<T>(out, includeInactive);
    }

    Engine* _engine;
    Element* _parent;
    QString _name;
    std::vector<std::unique_ptr<Element>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroyed = false;

    Vector2 _anchorMin{0.5, 0.5};
    Vector2 _anchorMax{0.5, 0.5};
    Vector2 _pivot{0.5, 0.5};
    Vector2 _anchoredPosition{0, 0};
    Vector2 _sizeDelta{100, 100};
    double _rotationZ = 0;
    Vector2 _scale{1, 1};

    QRect _drawnBounds;           // screen pixels, from the last bounds pass
    std::uint64_t _dirtyMark = 0; // equal to the engine's damage generation while marked
    std::uint64_t _contentStamp = 0;
    mutable std::unique_ptr<SubtreePicture> _picture;
};

} // namespace engine
