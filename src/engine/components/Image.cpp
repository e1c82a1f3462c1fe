#include "engine/components/Image.h"

#include "engine/Engine.h"
#include "engine/render/ImageBlit.h"
#include "engine/render/ImageCache.h"
#include "engine/render/PackedImage.h"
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

// Gradient fills by look and pixel size, shared: every screen's background is the same one.
struct GradientKey {
    QRgb top, bottom;
    int shape;
    double radius; // in pixels
    int w, h;
    bool operator==(const GradientKey&) const = default;
};
struct GradientKeyHash {
    size_t operator()(const GradientKey& k) const {
        return qHash(k.top) ^ (qHash(k.bottom) << 1) ^ (qHash(k.shape) << 2) ^ (qHash(k.radius) << 3) ^ (qHash(k.w) << 4) ^
               (qHash(k.h) << 5);
    }
};
ImageCache<GradientKey, GradientKeyHash>& Gradients() {
    static ImageCache<GradientKey, GradientKeyHash> cache(1024 * 1024);
    return cache;
}

} // namespace

qsizetype Image::CachedGradientBytes() { return Gradients().Bytes(); }

void Image::TrimGradients() { Gradients().Trim(); }

void Image::SetFillAmount(double amount) {
    amount = std::clamp(amount, 0.0, 1.0);
    if (amount == _fillAmount) return;
    _fillAmount = amount;
    MarkDirty();
}

QRectF Image::PaintExtent(const QRectF& rect) const {
    if (!_shadow) return rect;
    // The shadow's blur reaches beyond the rect by its radius plus the cache's margin (two
    // device pixels, a few units at the smallest scale).
    const double pad = _shadow->blur + 8;
    return rect.united(rect.adjusted(-pad, -pad, pad, pad).translated(_shadow->offset.x, -_shadow->offset.y));
}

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

void Image::PrepareDraw(const RenderContext& ctx) const {
    // Only where Paint reaches the sprite: a faded-out image needs no parse yet.
    if (ctx.rect.width() > 0 && ctx.rect.height() > 0 && EffectiveColor().alphaF() * ctx.opacity > 0 && _fillAmount > 0)
        _sprite.IsNull();
}

void Image::Paint(RenderContext& ctx) const {
    QPainter& p = *ctx.painter;
    const QRectF rect = ctx.rect;
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const QColor color = EffectiveColor();
    const double alpha = color.alphaF() * ctx.opacity;
    const bool outline = _outlineWidth > 0 && _outlineColor.alpha() > 0 && ctx.opacity > 0;
    if (alpha <= 0.0 && !outline) return;

    const bool moving = Moving(ctx, rect.size());
    if (_shadow) {
        const double s = std::max(moving ? Bucket(ctx.pixelScale) : ctx.pixelScale, 1e-6);
        const double radius = _shape == ImageShape::Pill || _shape == ImageShape::Circle
                                  ? std::min(rect.width(), rect.height()) / 2
                                  : (_shape == ImageShape::RoundedRect ? _cornerRadius : 0);
        // While the size moves, a few sizes (whole 16 pixels) are blurred, stretched to fit.
        QSizeF px = rect.size() * s;
        if (moving) px = QSizeF(std::ceil(px.width() / 16) * 16, std::ceil(px.height() / 16) * 16);
        // In the window the blur's coarse picture is drawn filtered up wherever the draw is
        // filtered anyway (a size that moves, a turned card), and at rest a picture filtered up
        // from it: making the smoothly scaled one costs a screen-sized card more than a frame.
        // Moving elsewhere, the whole picture (shared by every element of the size); at rest,
        // copied from the compact one.
        const bool turned = ctx.snap && p.deviceTransform().type() > QTransform::TxScale;
        const bool coarse = ctx.snap && (moving || turned);
        if (coarse) {
            _shadowWhole = ShadowCache::GetCoarse(px, radius * s, _shadow->blur * s, _shadow->color);
            _shadowArt = {};
        } else if (moving) {
            _shadowWhole = ShadowCache::GetWhole(px, radius * s, _shadow->blur * s, _shadow->color);
            _shadowArt = {};
        } else {
            _shadowArt = ctx.snap ? ShadowCache::GetFiltered(px, radius * s, _shadow->blur * s, _shadow->color)
                                  : ShadowCache::Get(px, radius * s, _shadow->blur * s, _shadow->color);
            _shadowWhole = QImage();
        }
        if (!_shadowArt.isNull() || !_shadowWhole.isNull()) {
            const int blurPx = int(std::lround(_shadow->blur * s));
            const double pad = (blurPx + 2) / s;
            const QRectF target = rect.adjusted(-pad, -pad, pad, pad).translated(_shadow->offset.x, -_shadow->offset.y);
            p.save();
            p.setOpacity(alpha);
            if (!_shadowWhole.isNull()) {
                // The whole picture's size: the shape's whole pixels and the margins.
                const QSizeF whole((std::lround(px.width()) + 2 * (blurPx + 2)) / s,
                                   (std::lround(px.height()) + 2 * (blurPx + 2)) / s);
                const QRectF area(target.topLeft(), moving ? target.size() : whole);
                if (!turned || !PaintTurnedShadow(p, area, _shadowWhole, blurPx, radius * s, ShadowCache::DOWN))
                    BlitImage(p, area, _shadowWhole, ctx.snap);
            } else {
                BlitStretched(p, QRectF(target.topLeft(), QSizeF(_shadowArt.full.width() / s, _shadowArt.full.height() / s)),
                              _shadowArt, ctx.snap);
            }
            p.restore();
        }
    }

    QRectF fillRect = rect;
    if (_fillAmount < 1) fillRect.setWidth(rect.width() * _fillAmount);
    const QPainterPath shape = ShapePath(rect);
    if (alpha > 0 && fillRect.width() > 0) PaintFill(ctx, rect, fillRect, shape, color, alpha, moving);
    if (outline) PaintOutline(ctx, rect);
}

bool Image::PaintTurnedShadow(QPainter& p, const QRectF& area, const QImage& shadow, int blur, double radius, int down) {
    // A turned picture is filtered pixel by pixel, the dearest draw there is, and a card's
    // shadow is as big as the card. Its middle is one flat colour (the blur reaches about one
    // and a half blurs in from the shape's edge, and the corners round off less than a third of
    // their radius): that is a plain fill, and only the soft band around it, in four strips,
    // comes from the picture. Strips and fill meet exactly without antialiasing; the outer
    // edges are transparent anyway.
    // In the picture's own pixels (`down` device pixels each).
    const int pad = blur + 2;
    const int margin = (pad + int(std::ceil(1.5 * blur + 0.3 * radius)) + 4 + down - 1) / down + (down > 1 ? 1 : 0);
    const int w = shadow.width(), h = shadow.height();
    const int x0 = margin, x1 = w - margin, y0 = margin, y1 = h - margin;
    if (x1 - x0 < 16 / down || y1 - y0 < 16 / down || area.width() <= 0 || area.height() <= 0) return false;
    const QRgb flat = shadow.pixel(w / 2, h / 2);
    for (const QPoint corner : {QPoint(x0, y0), QPoint(x1 - 1, y0), QPoint(x0, y1 - 1), QPoint(x1 - 1, y1 - 1)})
        if (shadow.pixel(corner) != flat) return false;
    const double kx = w / area.width(), ky = h / area.height();
    auto toArea = [&](const QRect& r) {
        return QRectF(area.left() + r.x() / kx, area.top() + r.y() / ky, r.width() / kx, r.height() / ky);
    };
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect& src : {QRect(0, 0, w, y0), QRect(0, y1, w, h - y1), QRect(0, y0, x0, y1 - y0), QRect(x1, y0, w - x1, y1 - y0)})
        p.drawImage(toArea(src), shadow, src);
    p.fillRect(toArea(QRect(x0, y0, x1 - x0, y1 - y0)), QColor::fromRgba(qUnpremultiply(flat)));
    return true;
}

double Image::Bucket(double scale) {
    // Eighth-octave steps at or above: a pop from 0.8 to 1 passes three of them.
    return std::exp2(std::ceil(std::log2(std::max(scale, 1e-3)) * 8) / 8);
}

bool Image::Moving(const RenderContext& ctx, QSizeF size) const {
    // Decided once per frame (the window may paint an element in several rectangles).
    const std::uint64_t frame = ctx.engine ? ctx.engine->Clock().FrameCount() : 0;
    if (frame == _decidedFrame && _decidedFrame != 0) return _moving;
    const QSizeF px = size * ctx.pixelScale;
    _moving = _decidedFrame != 0 && frame == _decidedFrame + 1 && px != _paintedPixels;
    _decidedFrame = frame;
    _paintedPixels = px;
    // Drawn from a nearby size: once it rests, the next frame draws it exactly.
    if (_moving) MarkDirty();
    return _moving;
}

void Image::PaintFill(RenderContext& ctx, const QRectF& rect, const QRectF& fillRect, const QPainterPath& shape,
                      const QColor& color, double alpha, bool moving) const {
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
        // While its size moves, the art is rasterised at a few scales and stretched to fit.
        const double artScale = moving ? Bucket(ctx.pixelScale) : ctx.pixelScale;
        const QSize pixels(std::max(1, int(std::lround(target.width() * artScale))),
                           std::max(1, int(std::lround(target.height() * artScale))));
        const QColor tint(color.red(), color.green(), color.blue());
        // Held while shown: the cache keeps what some element draws.
        PackedImage& art = _art;
        if (_shape == ImageShape::Rect) {
            art = _sprite.Rasterize(pixels, tint);
        } else {
            // The shape is baked into the cached art: a clip path per frame costs far more.
            const double sx = pixels.width() / target.width(), sy = pixels.height() / target.height();
            QTransform toPixels;
            toPixels.scale(sx, sy);
            toPixels.translate(-target.left(), -target.top());
            const QPainterPath clip = toPixels.map(shape);
            const QRectF r = toPixels.mapRect(rect);
            // The clip's own numbers, +1 on the shape so no clip matches "no clip".
            const Sprite::ClipKey key{double(int(_shape) + 1), _cornerRadius * sx, r.x(), r.y(), r.width(), r.height()};
            art = _sprite.Rasterize(pixels, tint, &clip, key);
        }
        BlitPacked(p, target, art, ctx.snap);
    } else {
        p.setPen(Qt::NoPen);
        if (_gradient) {
            PaintGradient(ctx, rect);
        } else {
            p.setOpacity(1.0);
            p.setBrush(WithAlpha(color, ctx.opacity));
            p.drawPath(shape);
        }
    }
    p.restore();
}

QImage Image::GradientPicture(QSize px, const QColor& top, const QColor& bottom, ImageShape shape, double radius,
                              bool fast) {
    // A screen-sized background is the first frame's dearest picture: a plain rectangle needs
    // only one column drawn, as every row of a vertical gradient is one colour.
    const bool column = fast && shape == ImageShape::Rect && px.width() > 1;
    QImage img(column ? QSize(1, px.height()) : px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        QLinearGradient lg(0, 0, 0, px.height());
        lg.setColorAt(0, top);
        lg.setColorAt(1, bottom);
        g.setBrush(lg);
        g.drawPath(ShapePath(shape, radius, QRectF(0, 0, img.width(), img.height())));
    }
    if (!column) return img;
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < px.height(); ++y) {
        const QRgb colour = reinterpret_cast<const QRgb*>(img.constScanLine(y))[0];
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::fill(row, row + px.width(), colour);
    }
    return out;
}

QSize Image::GradientPixels(const QRectF& rect, double pixelScale) {
    return {std::max(1, int(std::lround(rect.width() * pixelScale))), std::max(1, int(std::lround(rect.height() * pixelScale)))};
}

bool Image::StretchesOpaqueColumn(const RenderContext& ctx, const QColor& top, const QColor& bottom) const {
    return ctx.snap && top.alpha() == 255 && bottom.alpha() == 255 && ctx.opacity * Tint().alphaF() >= 1.0;
}

std::optional<QRect> Image::OpaqueDevicePixels(const RenderContext& ctx) const {
    // Paint's way to PaintGradient's stretched column, step by step; no painter needed, as the
    // element's transform is the painter's to the device while it paints.
    const QRectF rect = ctx.rect;
    const QColor color = EffectiveColor();
    if (rect.width() <= 0 || rect.height() <= 0 || color.alphaF() * ctx.opacity <= 0 || _fillAmount < 1 ||
        !_sprite.IsNull() || !_gradient || _shape != ImageShape::Rect)
        return std::nullopt;
    const QColor top = MultiplyRgb(_gradient->top, color), bottom = MultiplyRgb(_gradient->bottom, color);
    const QSize px = GradientPixels(rect, ctx.pixelScale);
    if (px.width() <= 1 || !StretchesOpaqueColumn(ctx, top, bottom)) return std::nullopt;
    // BlitOrigin's and BlitRowsFromColumn's test, with the window's tolerance.
    const QTransform& d = ctx.elementToDevice;
    if (d.type() > QTransform::TxScale) return std::nullopt;
    const QRectF dev = d.mapRect(rect);
    if (std::abs(dev.width() - px.width()) >= 1.0 || std::abs(dev.height() - px.height()) >= 1.0) return std::nullopt;
    return QRect(int(std::lround(dev.x())), int(std::lround(dev.y())), px.width(), px.height());
}

void Image::PaintGradient(RenderContext& ctx, const QRectF& rect) const {
    QPainter& p = *ctx.painter;
    const QColor color = EffectiveColor();
    const QColor top = MultiplyRgb(_gradient->top, color), bottom = MultiplyRgb(_gradient->bottom, color);
    const QSize px = GradientPixels(rect, ctx.pixelScale);
    const double s = px.width() / rect.width();
    p.setOpacity(ctx.opacity * Tint().alphaF());
    // A plain rectangle's rows are each one colour: it keeps one column of them, not a picture
    // of its size, when it is copied at whole pixels. In the window an opaque one is the column
    // stretched across; otherwise (or large) it is copied row strip by row strip.
    if (_shape == ImageShape::Rect && px.width() > 1 && BlitOrigin(p, rect, px, ctx.snap)) {
        const bool stretch = StretchesOpaqueColumn(ctx, top, bottom);
        if (stretch || qsizetype(px.width()) * px.height() * 4 >= ROWS_FROM_BYTES) {
            const GradientKey columnKey{top.rgba(), bottom.rgba(), int(_shape), 0, 1, px.height()};
            const QImage* column = Gradients().Find(columnKey);
            if (!column) column = &Gradients().Insert(columnKey, GradientPicture({1, px.height()}, top, bottom, _shape, 0));
            _gradientImage = QImage();
            if (stretch) {
                BlitRowsFromColumn(p, rect, *column, px, ctx.snap);
                return;
            }
            StretchedImage rows;
            rows.compact = *column;
            rows.full = px;
            rows.spanX = px.width();
            BlitStretched(p, rect, rows, ctx.snap);
            return;
        }
    }
    // Drawn once per size into an image: a screen-sized gradient fill every frame is the most
    // expensive thing on most screens.
    const quint64 key = (quint64(top.rgba()) << 32) ^ quint64(bottom.rgba()) ^ (quint64(int(_shape)) << 61) ^
                        (quint64(std::lround(_cornerRadius * 8)) << 40);
    const GradientKey shared{top.rgba(), bottom.rgba(), int(_shape), _cornerRadius * s, px.width(), px.height()};
    if (_gradientImage.size() != px || _gradientKey != key) {
        if (const QImage* hit = Gradients().Find(shared)) {
            _gradientImage = *hit;
            _gradientKey = key;
        }
    }
    if (_gradientImage.size() != px || _gradientKey != key) {
        _gradientImage = Gradients().Insert(shared, GradientPicture(px, top, bottom, _shape, _cornerRadius * s));
        _gradientKey = key;
    }
    BlitImage(p, rect, _gradientImage, ctx.snap);
}

void Image::PaintOutline(RenderContext& ctx, const QRectF& rect) const {
    QPainter& p = *ctx.painter;
    // In the window an unturned ring is stroked once into a picture and copied from then on:
    // stroking a curve is the dearest part of an avatar, and a screen of them strokes dozens
    // per frame. Screenshots stroke it directly, as they always have.
    if (ctx.snap && p.deviceTransform().type() <= QTransform::TxScale && PaintOutlinePicture(ctx, rect)) return;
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

QImage Image::OutlinePicture(QSize pixels, ImageShape shape, double cornerRadius, double width, QColor color) {
    // One pixel of margin for the antialiased edge; the ring itself lies inside the rect.
    QImage img(pixels + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter r(&img);
    r.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(1, 1, pixels.width(), pixels.height());
    const double w = std::min({width, rect.width() / 2, rect.height() / 2});
    QPen pen(color, w);
    pen.setJoinStyle(Qt::RoundJoin);
    r.setPen(pen);
    r.setBrush(Qt::NoBrush);
    r.drawPath(ShapePath(shape, std::max(0.0, cornerRadius - w / 2), rect.adjusted(w / 2, w / 2, -w / 2, -w / 2)));
    r.end();
    return img;
}

namespace {
struct RingKey {
    int shape, w, h;
    qint64 radius, width; // 1/64 pixel
    QRgb color;
    bool operator==(const RingKey&) const = default;
};
struct RingKeyHash {
    size_t operator()(const RingKey& k) const {
        return qHash(k.shape) ^ (qHash(k.w) << 1) ^ (qHash(k.h) << 2) ^ (qHash(k.radius) << 3) ^ (qHash(k.width) << 4) ^
               (qHash(k.color) << 5);
    }
};
int g_outlinePictures = 0;
// Rings by look and pixel size, shared: a screen of avatars has a few looks at one size.
ImageCache<RingKey, RingKeyHash, PackedImage>& Rings() {
    static ImageCache<RingKey, RingKeyHash, PackedImage> cache(2 * 1024 * 1024);
    return cache;
}
} // namespace

int Image::OutlinePicturesMade() { return g_outlinePictures; }

bool Image::PaintOutlinePicture(RenderContext& ctx, const QRectF& rect) const {
    QPainter& p = *ctx.painter;
    // While the size moves (a pulse) the ring comes from a few sizes, stretched to fit.
    const double scale = Moving(ctx, rect.size()) ? Bucket(ctx.pixelScale) : ctx.pixelScale;
    const QSize pixels(int(std::lround(rect.width() * scale)), int(std::lround(rect.height() * scale)));
    if (pixels.width() < 1 || pixels.height() < 1 || pixels.width() > 1024 || pixels.height() > 1024) return false;
    const double kx = pixels.width() / rect.width(), ky = pixels.height() / rect.height();
    const QColor color = MultiplyRgb(_outlineColor, Tint());
    const RingKey key{int(_shape), pixels.width(), pixels.height(), std::llround(_cornerRadius * kx * 64),
                      std::llround(_outlineWidth * kx * 64), color.rgba()};
    auto& cache = Rings();
    const PackedImage* ring = cache.Find(key);
    if (!ring) {
        ring = &cache.Insert(key, PackedImage::Pack(OutlinePicture(pixels, _shape, _cornerRadius * kx, _outlineWidth * kx, color)));
        ++g_outlinePictures;
    }
    p.save();
    p.setOpacity(std::clamp(ctx.opacity, 0.0, 1.0));
    BlitPacked(p, rect.adjusted(-1 / kx, -1 / ky, 1 / kx, 1 / ky), *ring, true);
    p.restore();
    return true;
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
