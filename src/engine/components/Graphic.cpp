/*
 * Keeps a graphic's colour and tint apart and multiplies them channel by channel for drawing; the
 * setters mark the component dirty only when the value really changes.
 */
#include "engine/components/Graphic.h"

#include <algorithm>

namespace engine {

void Graphic::SetAlpha(double alpha) {
    QColor c = _color;
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    SetColor(c);
}

void Graphic::SetColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    MarkDirty();
}

void Graphic::SetTint(const QColor& tint) {
    if (tint == _tint) return;
    _tint = tint;
    MarkDirty();
}

QColor Graphic::EffectiveColor() const {
    return QColor::fromRgbF(_color.redF() * _tint.redF(), _color.greenF() * _tint.greenF(),
                            _color.blueF() * _tint.blueF(), _color.alphaF() * _tint.alphaF());
}

// The tint stays behind: a freshly made copy starts with a white one.
void Graphic::CopyGraphicTo(Graphic& other) const {
    other._color = _color;
    other._raycastTarget = _raycastTarget;
}

} // namespace engine
