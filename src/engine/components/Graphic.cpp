#include "engine/components/Graphic.h"

#include <algorithm>

namespace engine {

void Graphic::SetAlpha(double alpha) { _color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0))); }

QColor Graphic::EffectiveColor() const {
    return QColor::fromRgbF(_color.redF() * _tint.redF(), _color.greenF() * _tint.greenF(),
                            _color.blueF() * _tint.blueF(), _color.alphaF() * _tint.alphaF());
}

void Graphic::CopyGraphicTo(Graphic& other) const {
    other._color = _color;
    other._raycastTarget = _raycastTarget;
}

} // namespace engine
