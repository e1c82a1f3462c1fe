#pragma once

#include "engine/core/Component.h"

#include <QColor>

namespace engine {

struct RenderContext;

// Something drawn in the element's rect: the base of Image and Text. Its colour carries the
// alpha; a selectable (button, toggle) adds a tint on top without touching the colour.
class Graphic : public Component {
public:
    QColor Color() const { return _color; }
    void SetColor(const QColor& color);
    double Alpha() const { return _color.alphaF(); }
    void SetAlpha(double alpha);

    // Whether a press can land on this graphic.
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    QColor Tint() const { return _tint; }
    void SetTint(const QColor& tint);
    // Colour times tint, as drawn.
    QColor EffectiveColor() const;

    virtual void Paint(RenderContext& context) const = 0;
    // Before a window's frame is handed to the drawing thread, on the GUI thread, with the
    // context Paint will get (no painter): what needs the fonts is made here, as Qt's font
    // engines and glyph caches are per thread (a second set on the drawing thread would
    // double them).
    virtual void PrepareDraw(const RenderContext& /*context*/) const {}
    QRectF PaintExtent(const QRectF& rect) const override { return rect; }

protected:
    void CopyGraphicTo(Graphic& other) const;

private:
    QColor _color{Qt::white};
    QColor _tint{Qt::white};
    bool _raycastTarget = true;
};

} // namespace engine
