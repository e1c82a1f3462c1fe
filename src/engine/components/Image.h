#pragma once

#include "engine/components/Graphic.h"
#include "engine/render/ImageBlit.h"
#include "engine/render/Sprite.h"

#include <QImage>
#include <QPainterPath>
#include <cstdint>
#include <optional>

namespace engine {

enum class ImageShape {
    Rect,
    RoundedRect, // corners of CornerRadius()
    Pill,        // corners of half the shorter side
    Circle,      // the ellipse inscribed in the rect (avatars)
};

struct ShadowStyle {
    Vector2 offset{0, -12}; // y upwards: a shadow falls below
    double blur = 32;
    QColor color{0, 0, 0, 64};
};

struct ImageGradient {
    QColor top;
    QColor bottom;
};

// A picture or a flat shape in the element's rect. With a sprite the sprite is drawn (tinted
// by the colour, clipped to the shape); without one the shape is filled with the colour or a
// vertical gradient. An outline draws a ring inside the shape's edge.
class Image : public Graphic {
public:
    const Sprite& GetSprite() const { return _sprite; }
    void SetSprite(const Sprite& sprite) { if (!(sprite == _sprite)) { _sprite = sprite; _art = PackedImage(); MarkDirty(); } }
    ImageShape Shape() const { return _shape; }
    void SetShape(ImageShape shape) { if (shape != _shape) { _shape = shape; MarkDirty(); } }
    double CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(double radius) { _cornerRadius = radius; _shape = ImageShape::RoundedRect; MarkDirty(); }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool value) { _preserveAspect = value; MarkDirty(); }

    // Fills without a sprite: the colour's alpha multiplies both stops.
    void SetGradient(std::optional<ImageGradient> gradient) { _gradient = gradient; MarkDirty(); }
    const std::optional<ImageGradient>& Gradient() const { return _gradient; }
    void SetOutline(double width, QColor color) { _outlineWidth = width; _outlineColor = color; MarkDirty(); }
    double OutlineWidth() const { return _outlineWidth; }
    QColor OutlineColor() const { return _outlineColor; }
    void SetShadow(std::optional<ShadowStyle> shadow) { _shadow = shadow; _shadowArt = {}; _shadowWhole = QImage(); MarkDirty(); }
    const std::optional<ShadowStyle>& Shadow() const { return _shadow; }

    // Horizontal fill from the left, 0 to 1 (a progress bar drawn by one image).
    double FillAmount() const { return _fillAmount; }
    void SetFillAmount(double amount);

    void Paint(RenderContext& context) const override;
    // The sprite's file is parsed here, on the GUI thread, rather than by the window's drawing
    // thread at its first paint.
    void PrepareDraw(const RenderContext& context) const override;
    QRectF PaintExtent(const QRectF& rect) const override;
    // The shape's outline in the element's y-down space (also what a soft mask cuts with).
    QPainterPath ShapePath(const QRectF& rect) const;
    static QPainterPath ShapePath(ImageShape shape, double cornerRadius, const QRectF& rect);
    // The picture of a top-to-bottom gradient filling `shape` over `pixels` (corner radius in
    // pixels). `fast`: a plain rectangle is drawn as one column and copied across, every row
    // being one colour; false draws the whole area (the two give the same pixels).
    static QImage GradientPicture(QSize pixels, const QColor& top, const QColor& bottom, ImageShape shape,
                                  double cornerRadiusPixels, bool fast = true);
    // The device pixels Paint with `context` covers with opaque colour: in the window, a plain
    // rectangle's opaque gradient copied at whole pixels (a screen's background). Nothing for
    // anything else, which may leave what is under it showing.
    std::optional<QRect> OpaqueDevicePixels(const RenderContext& context) const;
    // How many ring pictures the window has stroked so far (they are shared by look and size).
    static int OutlinePicturesMade();
    // Bytes the shared gradient pictures hold now.
    static qsizetype CachedGradientBytes();
    static void TrimGradients();

protected:
    std::unique_ptr<Component> Clone() const override;
    // A hidden image lets go of its pictures (the shared caches may keep them a while).
    void OnDisable() override {
        _gradientImage = QImage();
        _art = PackedImage();
        _shadowArt = {};
        _shadowWhole = QImage();
    }

private:
    void PaintFill(RenderContext& context, const QRectF& rect, const QRectF& fillRect, const QPainterPath& shape,
                   const QColor& color, double alpha, bool moving) const;
    // Whether its pixel size changed since the frame before (a scale or size tween): its art
    // and shadow then come from a few cached sizes instead of a new one per frame.
    bool Moving(const RenderContext& context, QSizeF size) const;
    static double Bucket(double scale);
    // Draws a card's `shadow` (blurred by `blur` device pixels, of corner `radius` device
    // pixels; a picture pixel is `down` device pixels) into `area` under a turned painter, its
    // flat middle as a fill; false when it has none.
    static bool PaintTurnedShadow(QPainter& p, const QRectF& area, const QImage& shadow, int blur, double radius,
                                  int down = 1);
    void PaintOutline(RenderContext& context, const QRectF& rect) const;
    bool PaintOutlinePicture(RenderContext& context, const QRectF& rect) const;
    // The ring drawn by an outline of `width` pixels inside a shape of `pixels`, with a pixel
    // of margin all round (what the window copies instead of stroking).
    static QImage OutlinePicture(QSize pixels, ImageShape shape, double cornerRadius, double width, QColor color);
    void PaintGradient(RenderContext& context, const QRectF& rect) const;
    // PaintGradient's own: the gradient's pixels for `rect`, and whether in the window its
    // column is stretched across opaquely.
    static QSize GradientPixels(const QRectF& rect, double pixelScale);
    bool StretchesOpaqueColumn(const RenderContext& context, const QColor& top, const QColor& bottom) const;
    // From this many bytes of picture, a rectangular gradient keeps one column of it.
    static constexpr qsizetype ROWS_FROM_BYTES = 256 * 1024;

    Sprite _sprite;
    ImageShape _shape = ImageShape::Rect;
    double _cornerRadius = 0;
    bool _preserveAspect = false;
    std::optional<ImageGradient> _gradient;
    double _outlineWidth = 0;
    QColor _outlineColor{Qt::white};
    std::optional<ShadowStyle> _shadow;
    double _fillAmount = 1;
    mutable QImage _gradientImage;
    mutable PackedImage _art;  // the sprite as last drawn, shared with the sprite cache
    mutable StretchedImage _shadowArt; // the shadow as last drawn, shared with the shadow cache
    mutable QImage _shadowWhole;       // while the size moves: the whole of it, to stretch
    mutable std::uint64_t _decidedFrame = 0;
    mutable bool _moving = false;
    mutable QSizeF _paintedPixels;
    mutable quint64 _gradientKey = 0;
};

} // namespace engine
