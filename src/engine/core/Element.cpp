/*
 * Implements the element tree, in which a parent owns its children and an element owns its
 * components. Rects and world transforms are not stored but computed from the parent chain on
 * request, while the active state is stored and pushed down by SyncActivation. Setters ignore
 * equal values and otherwise mark the element for repainting. Lifecycle and layout hooks can
 * change the tree while it is being walked, so the loops that call them use indices or weak
 * references instead of iterators.
 */
#include "engine/core/Element.h"

#include "engine/core/Component.h"
#include "engine/Engine.h"

#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcElement, "whovote.engine.element")

namespace engine {

namespace {

// World rotation and scale of an element, assuming no skew (rect transforms never shear
// unless a parent is non-uniformly scaled and rotated, which the game never does).
double WorldRotation(const Element* e) {
    double r = 0;
    for (; e; e = e->Parent()) r += e->RotationZ();
    return r;
}

Vector2 WorldScale(const Element* e) {
    Vector2 s{1, 1};
    for (; e; e = e->Parent()) s = s.Scaled(e->Scale());
    return s;
}

} // namespace

Element::Element(Engine* engine, Element* parent, const QString& name)
    : _engine(engine), _parent(parent), _name(name) {}

Element::~Element() {
    ReleaseLife();
    // Children first, then components: the engine unregistered them when they were destroyed.
    _children.clear();
    _components.clear();
}

// ---- Tree ----------------------------------------------------------------------------------

Element* Element::AddChild(const QString& name) {
    auto child = std::unique_ptr<Element>(new Element(_engine, this, name));
    Element* raw = child.get();
    _children.push_back(std::move(child));
    // Starting inactive lets SyncActivation see a change under an active parent, which marks the
    // child for repainting.
    raw->_activeInHierarchy = false;
    if (!_destroyed) raw->SyncActivation();
    raw->MarkDirty();
    raw->NotifyParentChildrenChanged();
    return raw;
}

Element* Element::Child(int index) const {
    if (index < 0 || index >= int(_children.size())) return nullptr;
    return _children[size_t(index)].get();
}

Component* Element::ComponentAt(int index) const {
    if (index < 0 || index >= int(_components.size())) return nullptr;
    return _components[size_t(index)].get();
}

int Element::SiblingIndex() const {
    if (!_parent) return 0;
    const auto& s = _parent->_children;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return int(i);
    return -1;
}

void Element::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    const int current = SiblingIndex();
    if (current < 0) return;
    // The index is the place in the finished list, counted after the element is taken out: in A B
    // C D, moving A to 2 gives B C A D. An index of 9 is clamped to 3 there.
    index = std::clamp(index, 0, int(s.size()) - 1);
    if (index == current) return;
    auto owned = std::move(s[size_t(current)]);
    s.erase(s.begin() + current);
    s.insert(s.begin() + index, std::move(owned));
    MarkDirty();
    NotifyParentChildrenChanged();
}

void Element::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(int(_parent->_children.size()) - 1);
}

bool Element::IsChildOf(const Element* ancestor) const {
    for (const Element* e = _parent; e; e = e->_parent)
        if (e == ancestor) return true;
    return false;
}

// Ownership goes to the caller, so dropping the result deletes the element. The old parent's
// components are told once the child is out of the list and its parent pointer is null.
std::unique_ptr<Element> Element::DetachFromParent() {
    if (!_parent) return nullptr;
    auto& s = _parent->_children;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].get() == this) {
            auto owned = std::move(s[i]);
            s.erase(s.begin() + long(i));
            Element* oldParent = _parent;
            _parent = nullptr;
            for (size_t k = 0; k < oldParent->_components.size(); ++k)
                oldParent->_components[k]->OnChildrenChanged();
            return owned;
        }
    }
    return nullptr;
}

void Element::SetParent(Element* parent, bool worldPositionStays) {
    // The root has no parent and cannot be moved.
    if (!parent || parent == _parent || _destroyed || !_parent) return;
    if (parent == this || parent->IsChildOf(this)) {
        qCWarning(lcElement) << "refusing to parent" << _name << "under its own descendant";
        return;
    }
    // World values must be read before detaching, because they are computed through the old parent
    // chain.
    const Vector2 worldPos = Position();
    const double worldRot = WorldRotation(this);
    const Vector2 worldScale = WorldScale(this);

    // Marked while still under the old parent, so that the old ancestors get a new content stamp
    // too; the call at the end does the same for the new ones.
    MarkDirty();
    auto owned = DetachFromParent();
    _parent = parent;
    parent->_children.push_back(std::move(owned));

    if (worldPositionStays) {
        // An element at 30 degrees in the world gets a local 20 under a parent at 10.
        _rotationZ = worldRot - WorldRotation(parent);
        const Vector2 ps = WorldScale(parent);
        // A world scale of 2 under a parent scale of 4 becomes 0.5. A parent scale of zero cannot
        // be divided out, so the world scale is then taken as the local one.
        _scale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y};
        SetPosition(worldPos);
    }
    // The new parent may be active where the old one was not, or the reverse.
    SyncActivation();
    MarkDirty();
    NotifyParentChildrenChanged();
}

Element* Element::Find(QStringView path) const {
    // Empty parts are skipped, so leading or doubled slashes make no difference.
    const QStringList parts = path.toString().split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return nullptr;
    return FindDescendant(parts, 0);
}

// Each part may lie at any depth below the previous one: "Panel/Label" finds a Label anywhere
// under a Panel. Inactive elements are found too, destroyed ones are not.
Element* Element::FindDescendant(const QStringList& parts, int index) const {
    // Depth-first, pre-order; backtracks so a deeper match of an earlier part can still
    // complete the path.
    for (const auto& child : _children) {
        if (child->_destroyed) continue;
        if (child->_name == parts[index]) {
            if (index + 1 == parts.size()) return child.get();
            if (Element* found = child->FindDescendant(parts, index + 1)) return found;
        }
        if (Element* found = child->FindDescendant(parts, index)) return found;
    }
    return nullptr;
}

QString Element::Path() const {
    QStringList names;
    // The root's name is left out, so the root itself has an empty path.
    for (const Element* e = this; e && e->_parent; e = e->_parent) names.prepend(e->_name);
    return names.join(u'/');
}

// ---- Instantiate ---------------------------------------------------------------------------

Element* Element::CloneInto(const Element* source, Element* parent, ElementMap& map) {
    // Copies only elements and their transforms, without calling any hook. The map from source to
    // copy is what Instantiate later uses to place the components and fix their references.
    auto copy = std::unique_ptr<Element>(new Element(parent->_engine, parent, source->_name));
    Element* raw = copy.get();
    parent->_children.push_back(std::move(copy));
    map[source] = raw;
    raw->_activeSelf = source->_activeSelf;
    raw->_anchorMin = source->_anchorMin;
    raw->_anchorMax = source->_anchorMax;
    raw->_pivot = source->_pivot;
    raw->_anchoredPosition = source->_anchoredPosition;
    raw->_sizeDelta = source->_sizeDelta;
    raw->_rotationZ = source->_rotationZ;
    raw->_scale = source->_scale;
    for (const auto& child : source->_children)
        if (!child->_destroyed) CloneInto(child.get(), raw, map);
    return raw;
}

Element* Element::Instantiate(const Element* source, Element* parent, bool worldPositionStays) {
    if (!source || !parent || parent->_destroyed) return nullptr;
    ElementMap map;
    // Build the copy inactive so no lifecycle call sees a half-built subtree.
    Element* root = CloneInto(source, parent, map);
    const bool wantActive = root->_activeSelf;
    root->_activeSelf = false;
    std::vector<std::pair<Component*, Element*>> copies;
    for (const auto& [src, dst] : map) {
        for (const auto& c : src->_components) {
            if (c->_destroyed) continue;
            // A component whose Clone returns null is left out of the copy.
            if (auto clone = c->Clone()) {
                // Clone need not carry the enabled flag; it is set before attaching, since
                // attaching syncs the component with the engine.
                clone->_enabled = c->_enabled;
                copies.push_back({clone.get(), dst});
                dst->AttachComponent(std::move(clone));
            }
        }
    }
    // Runs only after every clone is attached, because a hook may look up components on other
    // copies, as Toggle does for its group.
    for (auto& [component, element] : copies) component->RemapReferences(map);
    if (worldPositionStays) {
        root->_rotationZ = WorldRotation(source) - WorldRotation(parent);
        const Vector2 ws = WorldScale(source);
        const Vector2 ps = WorldScale(parent);
        root->_scale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y};
        root->SetPosition(source->Position());
    }
    // With the flag restored, one sync from the root activates the finished subtree, parents
    // before children.
    root->_activeSelf = wantActive;
    root->SyncActivation();
    root->NotifyParentChildrenChanged();
    return root;
}

// ---- Destruction ---------------------------------------------------------------------------

void Element::Destroy() {
    if (_destroyed) return;
    if (!_parent) {
        qCWarning(lcElement) << "the canvas root is destroyed only with its engine";
        return;
    }
    MarkDirty();
    // The flag makes SyncActivation turn the whole subtree inactive. Components are then destroyed
    // while the element still has its parent, and only afterwards is it detached.
    _destroyed = true;
    SyncActivation();
    DestroyComponents();
    ReleaseSubtree();
    auto owned = DetachFromParent();
    // The engine takes ownership; otherwise the element would be deleted inside its own method.
    if (owned) _engine->Bury(std::move(owned));
}

void Element::DestroyChildren() {
    // Destroy removes each child from the list, and a hook may destroy a sibling as well, so the
    // loop runs over weak references.
    std::vector<WeakRef<Element>> children;
    for (const auto& c : _children) children.emplace_back(c.get());
    for (auto& c : children)
        if (Element* e = c.Get()) e->Destroy();
}

void Element::DestroyComponents() {
    // Set before any component is destroyed, so that AttachComponent turns away components a hook
    // tries to add.
    _destroyed = true;
    for (size_t i = 0; i < _components.size(); ++i) _engine->DestroyComponent(_components[i].get());
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->DestroyComponents();
}

void Element::ReleaseSubtree() {
    ReleaseLife();
    for (const auto& c : _children) c->ReleaseSubtree();
}

void Element::RemoveComponent(Component* component) {
    for (size_t i = 0; i < _components.size(); ++i) {
        if (_components[i].get() == component) {
            MarkDirty();
            // Taken out of the list first, so that lookups made while it is being destroyed no
            // longer find it. A component of another element is ignored.
            auto owned = std::move(_components[i]);
            _components.erase(_components.begin() + long(i));
            _engine->DestroyComponent(owned.get());
            _engine->Bury(std::move(owned));
            return;
        }
    }
}

// ---- Activation ----------------------------------------------------------------------------

void Element::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    if (_destroyed) return;
    SyncActivation();
}

void Element::SyncActivation() {
    const bool parentActive = _parent ? _parent->_activeInHierarchy : true;
    // An element that is switched on under an inactive parent stays inactive until the parent's
    // own sync reaches it.
    const bool want = !_destroyed && _activeSelf && parentActive;
    const bool changed = want != _activeInHierarchy;
    // Hidden: the area it was drawn in is repainted; shown: the area it is drawn in now.
    if (changed && !want) MarkDirty();
    // MarkDirty ignores inactive elements, so the flag has to change after the mark for hiding and
    // before the mark for showing.
    _activeInHierarchy = want;
    if (!want) _picture.reset();
    if (changed && want) MarkDirty();
    // Parent before children; every step re-reads the state, because a callback may change
    // activation again (a view hiding a child in its own OnEnable).
    std::vector<WeakRef<Component>> components;
    components.reserve(_components.size());
    for (const auto& c : _components) components.emplace_back(c.get());
    for (auto& ref : components)
        if (Component* c = ref.Get()) _engine->SyncComponent(c);
    std::vector<WeakRef<Element>> children;
    children.reserve(_children.size());
    for (const auto& c : _children) children.emplace_back(c.get());
    for (auto& ref : children) {
        Element* child = ref.Get();
        // A child that a callback moved elsewhere is skipped, as SetParent has already synced it
        // under its new parent.
        if (child && child->_parent == this) child->SyncActivation();
    }
    if (changed) NotifyParentChildrenChanged();
}

void Element::AttachComponent(std::unique_ptr<Component> component) {
    // The rejected component is freed when the pointer goes out of scope.
    if (_destroyed) {
        qCWarning(lcElement) << "component added to destroyed element" << _name << "dropped";
        return;
    }
    Component* raw = component.get();
    // The back pointer must be in place before the engine syncs the component, since its active
    // state depends on the element.
    raw->_element = this;
    _components.push_back(std::move(component));
    _engine->RegisterComponent(raw);
    _engine->SyncComponent(raw);
    MarkDirty();
}

// ---- Rect transform ------------------------------------------------------------------------

void Element::NotifyRectChanged() {
    MarkDirty();
    // Only this element's components are called. Stretched children change size as well, but their
    // rects are computed on request and their components are not told.
    for (size_t i = 0; i < _components.size(); ++i) _components[i]->OnRectTransformChanged();
    NotifyParentChildrenChanged();
}

void Element::NotifyParentChildrenChanged() {
    if (!_parent) return;
    for (size_t i = 0; i < _parent->_components.size(); ++i) _parent->_components[i]->OnChildrenChanged();
}

void Element::SetAnchorMin(Vector2 v) {
    if (v == _anchorMin) return;
    _anchorMin = v;
    NotifyRectChanged();
}

void Element::SetAnchorMax(Vector2 v) {
    if (v == _anchorMax) return;
    _anchorMax = v;
    NotifyRectChanged();
}

// Changes both anchors with a single notification, where the two separate setters would send two.
void Element::SetAnchors(Vector2 min, Vector2 max) {
    if (min == _anchorMin && max == _anchorMax) return;
    _anchorMin = min;
    _anchorMax = max;
    NotifyRectChanged();
}

void Element::SetPivot(Vector2 v) {
    if (v == _pivot) return;
    _pivot = v;
    NotifyRectChanged();
}

void Element::SetSizeDelta(Vector2 v) {
    if (v == _sizeDelta) return;
    _sizeDelta = v;
    NotifyRectChanged();
}

void Element::SetAnchoredPosition(Vector2 v) {
    if (v == _anchoredPosition) return;
    _anchoredPosition = v;
    // Moving, rotating and scaling leave the rect's size alone, so no rect or children hooks run.
    MarkMoved();
}

void Element::SetRotationZ(double degrees) {
    if (degrees == _rotationZ) return;
    _rotationZ = degrees;
    MarkMoved();
}

void Element::SetScale(Vector2 v) {
    if (v == _scale) return;
    _scale = v;
    MarkMoved();
}

namespace {
std::uint64_t g_contentStamps = 0;
} // namespace

void Element::StampContent(Element* from) {
    // The element and all its ancestors get the same new number, so a changed stamp on an ancestor
    // shows that something in its subtree changed.
    const std::uint64_t stamp = ++g_contentStamps;
    for (Element* e = from; e; e = e->_parent) e->_contentStamp = stamp;
}

void Element::MarkDirty() {
    if (!_activeInHierarchy || !_engine) return;
    StampContent(this);
    _engine->MarkDirty(this);
}

void Element::MarkMoved() {
    if (!_activeInHierarchy || !_engine) return;
    // Stamping starts at the parent: the element's own content is the same as before, only its
    // place within the ancestors differs.
    StampContent(_parent);
    _engine->MarkDirty(this);
}

Rect Element::RectIn(const Rect& parentRect) const {
    // In a 200 by 100 parent, anchors from (0, 0.5) to (1, 0.5) with a size delta of (-20, 30)
    // give a size of 180 by 30. With the pivot at (0.5, 0.5) the rect starts at (-90, -15), since
    // the local origin is the pivot.
    const Vector2 size = (_anchorMax - _anchorMin).Scaled(parentRect.Size()) + _sizeDelta;
    return Rect(-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y);
}

Rect Element::GetRect() const { return RectIn(_parent ? _parent->GetRect() : Rect()); }

void Element::SetSize(Vector2 size) {
    const Vector2 parentSize = _parent ? _parent->GetRect().Size() : Vector2{0, 0};
    // The inverse of RectIn: a width of 150 with anchors spanning a 200 wide parent needs a delta
    // of -50. The result is fixed at this moment, so a stretched element still follows later
    // parent resizes.
    SetSizeDelta(size - (_anchorMax - _anchorMin).Scaled(parentSize));
}

void Element::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetSizeDelta({0, 0});
    SetAnchoredPosition({0, 0});
}

void Element::Place(Vector2 anchorAndPivot, Vector2 anchoredPosition, Vector2 size) {
    // Equal anchors span nothing, so the size delta is the whole size. With (0, 0) the rect's
    // minimum corner lies at the given offset from the parent's minimum corner.
    SetAnchors(anchorAndPivot, anchorAndPivot);
    SetPivot(anchorAndPivot);
    SetSizeDelta(size);
    SetAnchoredPosition(anchoredPosition);
}

Vector2 Element::LocalPosition() const { return LocalPositionIn(_parent ? _parent->GetRect() : Rect()); }

Vector2 Element::LocalPositionIn(const Rect& pr) const {
    // The parent's minimum is measured from its pivot. A 200 wide parent with pivot 0.5 starts at
    // -100, so a child anchored at 0 with an offset of 10 lies at -90.
    const Vector2 amin = pr.Min() + _anchorMin.Scaled(pr.Size());
    const Vector2 amax = pr.Min() + _anchorMax.Scaled(pr.Size());
    const Vector2 reference = amin + (amax - amin).Scaled(_pivot);
    return reference + _anchoredPosition;
}

// Shifting by the difference cancels the anchor reference out: going from -90 to 30 turns an
// offset of 10 into 130.
void Element::SetLocalPosition(Vector2 local) { SetAnchoredPosition(_anchoredPosition + (local - LocalPosition())); }

QTransform Element::LocalMatrix() const { return LocalMatrixIn(_parent ? _parent->GetRect() : Rect()); }

QTransform Element::LocalMatrixIn(const Rect& parentRect) const {
    const Vector2 lp = LocalPositionIn(parentRect);
    QTransform t;
    // QTransform applies the last call first, so points are scaled, then rotated about the pivot,
    // then moved.
    t.translate(lp.x, lp.y);
    t.rotate(_rotationZ);
    t.scale(_scale.x, _scale.y);
    return t;
}

QTransform Element::LocalToWorld() const {
    // Walk down from the root once, so each rect is computed from its parent's.
    std::vector<const Element*> chain;
    for (const Element* e = this; e; e = e->_parent) chain.push_back(e);
    QTransform m;
    Rect parentRect;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The left factor acts first in Qt, so a point passes through the child's matrix before
        // its ancestors'.
        m = (*it)->LocalMatrixIn(parentRect) * m;
        parentRect = (*it)->RectIn(parentRect);
    }
    return m;
}

QTransform Element::WorldToLocal() const {
    bool invertible = false;
    QTransform inv = LocalToWorld().inverted(&invertible);
    // A scale of zero on the element or an ancestor leaves no inverse; the identity is returned
    // then.
    return invertible ? inv : QTransform();
}

Vector2 Element::TransformPoint(Vector2 local) const {
    return Vector2::FromPointF(LocalToWorld().map(local.ToPointF()));
}

Vector2 Element::InverseTransformPoint(Vector2 world) const {
    return Vector2::FromPointF(WorldToLocal().map(world.ToPointF()));
}

Vector2 Element::Position() const {
    // The local origin is the pivot, so this is the pivot's place in the world, not the rect's
    // centre or corner.
    return Vector2::FromPointF(LocalToWorld().map(QPointF(0, 0)));
}

void Element::SetPosition(Vector2 world) {
    if (!_parent) {
        SetAnchoredPosition(world);
        return;
    }
    SetLocalPosition(_parent->InverseTransformPoint(world));
}

std::array<Vector2, 4> Element::GetWorldCorners() const {
    const Rect r = GetRect();
    const QTransform m = LocalToWorld();
    auto map = [&](double x, double y) { return Vector2::FromPointF(m.map(QPointF(x, y))); };
    // The order goes round the rect from the minimum corner, through minimum x and maximum y, in
    // local terms; a rotation carries the corners along.
    return {map(r.XMin(), r.YMin()), map(r.XMin(), r.YMax()), map(r.XMax(), r.YMax()), map(r.XMax(), r.YMin())};
}

Rect Element::WorldRect() const {
    const auto corners = GetWorldCorners();
    // The result is the upright box around the corners, so a 100 by 100 square turned by 45
    // degrees gives about 141 by 141.
    Vector2 mn = corners[0], mx = corners[0];
    for (const auto& c : corners) {
        mn = {std::min(mn.x, c.x), std::min(mn.y, c.y)};
        mx = {std::max(mx.x, c.x), std::max(mx.y, c.y)};
    }
    return Rect::FromMinMax(mn, mx);
}

bool Element::ContainsWorldPoint(Vector2 world) const {
    bool invertible = false;
    const QTransform inv = LocalToWorld().inverted(&invertible);
    // Tested here instead of using WorldToLocal, whose identity fallback could report a hit on an
    // element scaled to nothing.
    if (!invertible) return false;
    return GetRect().Contains(Vector2::FromPointF(inv.map(world.ToPointF())));
}

} // namespace engine
