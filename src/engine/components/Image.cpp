#include "engine/components/Image.h"

#include "engine/render/RenderContext.h"
#include "engine/render/ShadowCache.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(std::clamp(c.alphaF() * alpha, 0.0, 1.0)));
    return c;
}

QColor MultiplyRgb(const QColor& a, const QColor& b) {
    return QColor::fromRgbF(a.redF() * b.redF(), a.greenF() * b.greenF(), a.blueF() * b.blueF(), a.alphaF() * b.alphaF());
}

} // namespace

void Image::SetFillAmount(double amount) { _fillAmount = std::clamp(amount, 0.0, 1.0); }

QPainterPath Image::ShapePath(const QRectF& rect) const { return ShapePath(_shape, _cornerRadius, rect); }

QPainterPath Image::ShapePath(ImageShape shape, double cornerRadius, const QRectF& rect) {
    QPainterPath path;
    switch (shape) {
    case ImageShape::Rect: path.addRect(rect); break;
    case ImageShape::RoundedRect: {
        const double r = std::min({cornerRadius, rect.width() / 2, rect.height() / 2});
        path.addRoundedRect(rect, r, r);
        break;
    }
    case ImageShape::Pill: {
        const double r = std::min(rect.width(), rect.height()) / 2;
        path.addRoundedRect(rect, r, r);
        break;
    }
    case ImageShape::Circle: path.addEllipse(rect); break;
    }
    return path;
}

void Image::Paint(RenderContext& ctx) const {
    QPainter& p = *ctx.painter;
    const QRectF rect = ctx.rect;
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const QColor color = EffectiveColor();
    const double alpha = color.alphaF() * ctx.opacity;
    const bool outline = _outlineWidth > 0 && _outlineColor.alpha() > 0 && ctx.opacity > 0;
    if (alpha <= 0.0 && !outline) return;

    if (_shadow) {
        const double s = std::max(ctx.pixelScale, 1e-6);
        const double radius = _shape == ImageShape::Pill || _shape == ImageShape::Circle
                                  ? std::min(rect.width(), rect.height()) / 2
                                  : (_shape == ImageShape::RoundedRect ? _cornerRadius : 0);
        const QImage shadow = ShadowCache::Get(rect.size() * s, radius * s, _shadow->blur * s, _shadow->color);
        if (!shadow.isNull()) {
            const double pad = (std::lround(_shadow->blur * s) + 2) / s;
            const QRectF target = rect.adjusted(-pad, -pad, pad, pad).translated(_shadow->offset.x, -_shadow->offset.y);
            p.save();
            p.setOpacity(alpha);
            p.drawImage(target, shadow);
            p.restore();
        }
    }

    QRectF fillRect = rect;
    if (_fillAmount < 1) fillRect.setWidth(rect.width() * _fillAmount);
    const QPainterPath shape = ShapePath(rect);
    if (alpha > 0 && fillRect.width() > 0) PaintFill(ctx, rect, fillRect, shape, color, alpha);
    if (outline) PaintOutline(ctx, rect);
}

void Image::PaintFill(RenderContext& ctx, const QRectF& rect, const QRectF& fillRect, const QPainterPath& shape,
                      const QColor& color, double alpha) const {
    QPainter& p = *ctx.painter;
    p.save();
    p.setOpacity(alpha);
    if (_fillAmount < 1) p.setClipRect(fillRect, Qt::IntersectClip);
    if (!_sprite.IsNull()) {
        QRectF target = rect;
        if (_preserveAspect) {
            const QSizeF natural = _sprite.NaturalSize();
            if (natural.width() > 0 && natural.height() > 0) {
                const QSizeF fitted = natural.scaled(rect.size(), Qt::KeepAspectRatio);
                target = QRectF(rect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            }
        }
        const QSize pixels(std::max(1, int(std::lround(target.width() * ctx.pixelScale))),
                           std::max(1, int(std::lround(target.height() * ctx.pixelScale))));
        const QImage art = _sprite.Rasterize(pixels, QColor(color.red(), color.green(), color.blue()));
        if (_shape != ImageShape::Rect) p.setClipPath(shape, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, art);
    } else {
        p.setPen(Qt::NoPen);
        if (_gradient) {
            QLinearGradient g(rect.topLeft(), rect.bottomLeft());
            g.setColorAt(0, MultiplyRgb(_gradient->top, color));
            g.setColorAt(1, MultiplyRgb(_gradient->bottom, color));
            p.setOpacity(ctx.opacity * Tint().alphaF());
            p.setBrush(g);
        } else {
            p.setOpacity(1.0);
            p.setBrush(WithAlpha(color, ctx.opacity));
        }
        p.drawPath(shape);
    }
    p.restore();
}

void Image::PaintOutline(RenderContext& ctx, const QRectF& rect) const {
    QPainter& p = *ctx.painter;
    {
        p.save();
        const double w = std::min({_outlineWidth, rect.width() / 2, rect.height() / 2});
        const QRectF inner = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        QPen pen(WithAlpha(MultiplyRgb(_outlineColor, Tint()), ctx.opacity), w);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(ShapePath(_shape, std::max(0.0, _cornerRadius - w / 2), inner));
        p.restore();
    }
}

std::unique_ptr<Component> Image::Clone() const {
    auto c = std::make_unique<Image>();
    CopyGraphicTo(*c);
    c->_sprite = _sprite;
    c->_shape = _shape;
    c->_cornerRadius = _cornerRadius;
    c->_preserveAspect = _preserveAspect;
    c->_gradient = _gradient;
    c->_outlineWidth = _outlineWidth;
    c->_outlineColor = _outlineColor;
    c->_shadow = _shadow;
    c->_fillAmount = _fillAmount;
    return c;
}

} // namespace engine
