#pragma once

#include "engine/components/Graphic.h"
#include "engine/core/Vector2.h"
#include "engine/render/Fonts.h"
#include "engine/render/PackedImage.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// Plain text in the element's rect; never rich text, so whatever a player typed is shown as
// typed. It never overflows its box: it wraps (when wrapping), shrinks step by step down to
// its minimum size, and then cuts the last line that fits with an ellipsis.
class Text : public Graphic {
public:
    Text();
    ~Text() override;

    const QString& GetText() const { return _text; }
    void SetText(const QString& text);
    FontRole Role() const { return _role; }
    void SetFontRole(FontRole role);
    double FontSize() const { return _fontSize; }
    void SetFontSize(double size);
    // The smallest size shrinking may reach; at or above the font size, the text never shrinks.
    double MinFontSize() const { return _minFontSize; }
    void SetMinFontSize(double size);
    bool Bold() const { return _bold; }
    void SetBold(bool bold);
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment);
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap);
    double LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(double factor);

    // The size and text actually drawn in the current rect.
    double AppliedFontSize() const;
    QString DisplayedText() const;
    bool IsTruncated() const;
    int LineCount() const;
    // Width and height of the text at its font size, unwrapped.
    Vector2 PreferredSize() const;

    // An input field's caret: drawn after the given character index while visible.
    void SetCaret(int index, bool visible, QColor color);

    void Paint(RenderContext& context) const override;
    void PrepareDraw(const RenderContext& context) const override;
    QRectF PaintExtent(const QRectF& rect) const override;

protected:
    std::unique_ptr<Component> Clone() const override;
    // A hidden text lets go of its picture: a view not shown holds no pixels.
    void OnDisable() override {
        SetRaster(PackedImage());
        _rasterGeneration = 0;
        if (_layout) _layout->layout.reset();
    }

public:
    // Bytes the pictures of every text hold now.
    static qsizetype PictureBytes();
    // Text pictures made since start, and of them those made on a thread other than the GUI
    // thread (a window's frame is drawn on a pool thread; it should never need to).
    static int PicturesMade();
    static int PicturesMadeOffTheGuiThread();
    // The device pixels per unit a text's picture is made at, for a draw in `context`.
    static double RasterScale(const RenderContext& context);

private:
    void SetRaster(PackedImage image) const;

private:
    struct Layout {
        QSizeF box;
        double fontSize = 0;
        QString shown;
        bool truncated = false;
        double lineHeight = 0;
        unsigned generation = 0;
        double caretTop = 0, caretHeight = 0; // of the font's ascent and descent in a line
        int lines = 0;
        // The shaped lines: let go once the picture is made (a screen of texts would hold
        // their glyph runs for nothing) and made again, the same, when the picture must be.
        // An edited text keeps them for its caret.
        std::unique_ptr<QTextLayout> layout;
    };
    const Layout& EnsureLayout(QSizeF box) const;
    // `l`'s shaped lines, made again if they were let go.
    const QTextLayout& LinesOf(const Layout& l) const;
    // The layout for `context`'s rect and the picture of it at the context's scale and colour,
    // made if it is not yet; null when nothing is to be drawn.
    const Layout* EnsureRaster(const RenderContext& context) const;
    void Invalidate() { _layout.reset(); MarkDirty(); }
    // Where the laid-out lines are drawn in `rect`: the top of the first line, the block's height.
    std::pair<double, double> BlockOf(const Layout& l, const QRectF& rect) const;
    QSizeF CurrentBox() const;

    QString _text;
    FontRole _role = FontRole::Body;
    double _fontSize = 48;
    double _minFontSize = 0;
    bool _bold = false;
    TextAnchor _alignment = TextAnchor::MiddleCenter;
    bool _wrap = true;
    double _lineSpacing = 1.2;
    int _caretIndex = -1;
    bool _caretVisible = false;
    QColor _caretColor;
    mutable std::unique_ptr<Layout> _layout;
    // The laid-out text drawn once into an image at the device scale, and blitted while
    // nothing changes: colour emoji are decoded from PNG on every direct draw.
    mutable PackedImage _raster;
    mutable unsigned _rasterGeneration = 0;
    mutable double _rasterScale = 0;
    mutable QRgb _rasterColor = 0;
    mutable QRectF _rasterRegion;
};

} // namespace engine
