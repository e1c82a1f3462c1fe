#pragma once

#include "engine/components/Text.h"
#include "engine/core/Component.h"

namespace engine {

// Lays its active children out left to right inside its rect minus padding, `spacing` apart,
// aligned as a group by the child alignment. With ChildControlWidth/Height it sets their
// sizes to their preferred ones (a LayoutElement or a Text's), with ChildForceExpandWidth the
// spare width is shared out. It lays out again when children or its rect change, before the
// next frame is drawn, or at once with Rebuild(); moving a child by hand lasts until then.
class HorizontalLayout : public Component {
public:
    struct Padding {
        double left = 0, right = 0, top = 0, bottom = 0;
    };

    double Spacing() const { return _spacing; }
    void SetSpacing(double s) { _spacing = s; SetDirty(); }
    const Padding& GetPadding() const { return _padding; }
    void SetPadding(Padding p) { _padding = p; SetDirty(); }
    TextAnchor ChildAlignment() const { return _alignment; }
    void SetChildAlignment(TextAnchor a) { _alignment = a; SetDirty(); }
    void SetChildControlSize(bool width, bool height) { _controlWidth = width; _controlHeight = height; SetDirty(); }
    void SetChildForceExpand(bool width, bool height) { _expandWidth = width; _expandHeight = height; SetDirty(); }
    void SetReverseArrangement(bool reverse) { _reverse = reverse; SetDirty(); }

    void SetDirty() {
        _dirty = true;
        MarkDirty();
    }
    bool IsDirty() const { return _dirty; }
    void Rebuild();
    // The width the children need with spacing and padding (for a parent that sizes to it).
    double PreferredWidth() const;

    void OnLayout() override {
        if (_dirty) Rebuild();
    }

protected:
    void OnEnable() override { SetDirty(); }
    void OnRectTransformChanged() override { SetDirty(); }
    void OnChildrenChanged() override {
        if (!_rebuilding) SetDirty();
    }
    std::unique_ptr<Component> Clone() const override;

private:
    std::vector<Element*> LaidOutChildren() const;
    static Vector2 PreferredSizeOf(const Element* child);

    double _spacing = 0;
    Padding _padding;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _controlWidth = false;
    bool _controlHeight = false;
    bool _expandWidth = false;
    bool _expandHeight = false;
    bool _reverse = false;
    bool _dirty = true;
    bool _rebuilding = false;
};

} // namespace engine
