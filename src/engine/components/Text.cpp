#include "engine/components/Text.h"

#include "engine/core/Element.h"
#include "engine/render/ImageBlit.h"
#include "engine/render/PackedImage.h"
#include "engine/render/RenderContext.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QThread>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

QString ForLayout(QString s, bool editing = false) {
    // An edited text keeps its length, so the caret's index still points where it should.
    s = Fonts::WithColourFamilies(s, editing);
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    s.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return s;
}

Qt::Alignment HorizontalOf(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft: return Qt::AlignLeft;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

int VerticalOf(TextAnchor a) { // 0 top, 1 middle, 2 bottom
    switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight: return 0;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return 2;
    default: return 1;
    }
}

// Lays `text` out at `font` into lines of at most `width` (unbounded without wrapping).
std::unique_ptr<QTextLayout> MakeLayout(const QString& text, const QFont& font, double width, bool wrap,
                                        Qt::Alignment align, double lineHeight) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(align);
    layout->setTextOption(option);
    const QFontMetricsF fm(font);
    const double offset = (lineHeight - (fm.ascent() + fm.descent())) / 2;
    layout->beginLayout();
    int i = 0;
    while (true) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        // Without wrapping the line still spans the box, so alignment places it in the box.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, i * lineHeight + offset));
        ++i;
    }
    layout->endLayout();
    return layout;
}

double MaxLineWidth(const QTextLayout& layout) {
    double w = 0;
    for (int i = 0; i < layout.lineCount(); ++i) w = std::max(w, layout.lineAt(i).naturalTextWidth());
    return w;
}

} // namespace

namespace {
qsizetype g_pictureBytes = 0;
int g_picturesMade = 0;
int g_picturesOffGuiThread = 0;
} // namespace

Text::Text() { SetRaycastTarget(false); }

Text::~Text() { SetRaster(PackedImage()); }

qsizetype Text::PictureBytes() { return g_pictureBytes; }
int Text::PicturesMade() { return g_picturesMade; }
int Text::PicturesMadeOffTheGuiThread() { return g_picturesOffGuiThread; }

void Text::SetRaster(PackedImage image) const {
    g_pictureBytes += image.sizeInBytes() - _raster.sizeInBytes();
    _raster = std::move(image);
}

void Text::SetText(const QString& text) {
    if (text == _text) return;
    _text = text;
    Invalidate();
}

namespace {
// Sets `field` and answers whether it changed (layouts are rebuilt only then).
template <class T>
bool Assign(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}
} // namespace

void Text::SetFontRole(FontRole role) { if (Assign(_role, role)) Invalidate(); }
void Text::SetFontSize(double size) { if (Assign(_fontSize, std::max(1.0, size))) Invalidate(); }
void Text::SetMinFontSize(double size) { if (Assign(_minFontSize, std::max(0.0, size))) Invalidate(); }
void Text::SetBold(bool bold) { if (Assign(_bold, bold)) Invalidate(); }
void Text::SetAlignment(TextAnchor alignment) { if (Assign(_alignment, alignment)) Invalidate(); }
void Text::SetWrap(bool wrap) { if (Assign(_wrap, wrap)) Invalidate(); }
void Text::SetLineSpacing(double factor) { if (Assign(_lineSpacing, std::max(0.5, factor))) Invalidate(); }

void Text::SetCaret(int index, bool visible, QColor color) {
    if (index == _caretIndex && visible == _caretVisible && color == _caretColor) return;
    const bool shown = _caretVisible && _caretIndex >= 0, showing = visible && index >= 0;
    if ((index >= 0) != (_caretIndex >= 0)) Invalidate(); // editing keeps the text's length
    _caretIndex = index;
    _caretVisible = visible;
    _caretColor = color;
    if (shown || showing) MarkDirty();
}

std::pair<double, double> Text::BlockOf(const Layout& l, const QRectF& rect) const {
    const int lines = std::max(1, l.lines);
    const double height = lines * l.lineHeight;
    double top = rect.top();
    switch (VerticalOf(_alignment)) {
    case 0: break;
    case 1: top += (rect.height() - height) / 2; break;
    case 2: top += rect.height() - height; break;
    }
    return {top, height};
}

QRectF Text::PaintExtent(const QRectF& rect) const {
    if (rect.width() <= 0 || rect.height() <= 0) return {};
    // As Paint draws it: the glyphs' padded region, and the caret within the lines. Without a
    // layout for this box yet, no layout is made here (the paint makes it): the lines then
    // reach at most half a line beyond a box too low for one.
    if (_layout && _layout->box == rect.size()) {
        const auto [top, height] = BlockOf(*_layout, rect);
        const double pad = _layout->fontSize * 0.3 + 2;
        return rect.united(QRectF(rect.left() - pad, top - pad, rect.width() + 2 * pad, height + 2 * pad));
    }
    const double pad = _fontSize * 0.3 + 2;
    const double over = std::max(0.0, _fontSize * _lineSpacing - rect.height()) / 2;
    return rect.adjusted(-pad, -pad - over, pad, pad + over);
}

QSizeF Text::CurrentBox() const {
    const Element* e = GetElement();
    if (!e) return {};
    const Vector2 s = e->Size();
    return {std::max(0.0, s.x), std::max(0.0, s.y)};
}

const Text::Layout& Text::EnsureLayout(QSizeF box) const {
    if (_layout && _layout->box == box) return *_layout;
    auto result = std::make_unique<Layout>();
    result->box = box;
    const Qt::Alignment align = HorizontalOf(_alignment);
    const QString text = ForLayout(_text, _caretIndex >= 0);
    const int maxSize = std::max(1, int(std::lround(_fontSize)));
    const int minSize = std::clamp(int(std::lround(_minFontSize > 0 ? _minFontSize : _fontSize)), 1, maxSize);
    constexpr double SLACK = 0.5; // rounding in glyph advances must not force a shrink

    auto fits = [&](int size, std::unique_ptr<QTextLayout>* out) {
        const double lh = size * _lineSpacing;
        auto layout = MakeLayout(text, Fonts::Get(_role, size, _bold), box.width(), _wrap, align, lh);
        const bool ok = layout->lineCount() * lh <= box.height() + SLACK && MaxLineWidth(*layout) <= box.width() + SLACK;
        if (out) *out = std::move(layout);
        return ok;
    };

    int chosen = maxSize;
    std::unique_ptr<QTextLayout> layout;
    if (!fits(maxSize, &layout)) {
        // Largest size that fits, by halving the range.
        int lo = minSize, hi = maxSize - 1;
        chosen = minSize;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(mid, nullptr)) {
                chosen = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        const bool ok = fits(chosen, &layout);
        if (!ok && !_text.isEmpty()) {
            // Even the minimum does not fit: keep the lines that fit and end the last with "…".
            const double lh = chosen * _lineSpacing;
            const QFont font = Fonts::Get(_role, chosen, _bold);
            const QFontMetricsF fm(font);
            const int maxLines = _wrap ? std::max(1, int(std::floor((box.height() + SLACK) / lh))) : 1;
            QString kept;
            int restStart = 0;
            if (_wrap) {
                for (int i = 0; i < maxLines - 1 && i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    kept += text.mid(line.textStart(), line.textLength());
                    restStart = line.textStart() + line.textLength();
                }
                if (!kept.isEmpty() && !kept.endsWith(QChar::LineSeparator)) kept += QChar::LineSeparator;
            }
            QString rest = text.mid(restStart);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString elided = fm.elidedText(rest, Qt::ElideRight, std::max(1.0, box.width()));
            result->shown = kept + elided;
            result->truncated = true;
            layout = MakeLayout(result->shown, font, box.width(), _wrap, align, lh);
        }
    }
    if (!result->truncated) result->shown = text;
    result->fontSize = chosen;
    result->lineHeight = chosen * _lineSpacing;
    {
        const QFontMetricsF fm(Fonts::Get(_role, chosen, _bold));
        result->caretTop = (result->lineHeight - (fm.ascent() + fm.descent())) / 2;
        result->caretHeight = fm.ascent() + fm.descent();
    }
    result->lines = layout->lineCount();
    result->layout = std::move(layout);
    static unsigned generations = 0;
    result->generation = ++generations;
    _layout = std::move(result);
    return *_layout;
}

const QTextLayout& Text::LinesOf(const Layout& l) const {
    if (!l.layout) {
        // As EnsureLayout made them: the shown text at the chosen size in the same box.
        _layout->layout = MakeLayout(l.shown, Fonts::Get(_role, l.fontSize, _bold), l.box.width(), _wrap,
                                     HorizontalOf(_alignment), l.lineHeight);
    }
    return *l.layout;
}

double Text::AppliedFontSize() const { return EnsureLayout(CurrentBox()).fontSize; }

QString Text::DisplayedText() const {
    QString s = EnsureLayout(CurrentBox()).shown;
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

bool Text::IsTruncated() const { return EnsureLayout(CurrentBox()).truncated; }

int Text::LineCount() const {
    return EnsureLayout(CurrentBox()).lines;
}

Vector2 Text::PreferredSize() const {
    const double lh = _fontSize * _lineSpacing;
    auto layout = MakeLayout(ForLayout(_text), Fonts::Get(_role, _fontSize, _bold), 1e6, false, Qt::AlignLeft, lh);
    return {std::ceil(MaxLineWidth(*layout)), layout->lineCount() * lh};
}

// Rendered at the next eighth-octave of the device scale at or above the current one, so a
// text that grows or shrinks is redrawn a few times, not every frame. In the window the steps
// run through the screen's own scale: a text at rest is made at its device size and copied
// whole-pixel, where a window a little smaller than the phone would filter every text from a
// picture a step too big, and make each one whole again to do it.
double Text::RasterScale(const RenderContext& ctx) {
    const double scale = std::max(ctx.pixelScale, 1e-3);
    if (!ctx.snap || !(ctx.screenScale > 0)) return std::exp2(std::ceil(std::log2(scale) * 8) / 8);
    // The screen's scale itself, give or take the rounding of the transforms that led there.
    const double steps = std::ceil(std::log2(scale / ctx.screenScale) * 8 - 1e-6);
    return ctx.screenScale * std::exp2(steps / 8);
}

const Text::Layout* Text::EnsureRaster(const RenderContext& ctx) const {
    const QRectF rect = ctx.rect;
    if (rect.width() <= 0 || rect.height() <= 0) return nullptr;
    const QColor color = EffectiveColor();
    const double alpha = color.alphaF() * ctx.opacity;
    const bool caret = _caretVisible && _caretIndex >= 0;
    if (alpha <= 0 || (_text.isEmpty() && !caret)) return nullptr;
    const Layout& l = EnsureLayout(rect.size());
    if (caret) LinesOf(l); // the caret is placed on the lines as they are drawn
    if (_text.isEmpty()) return &l;
    const auto [top, height] = BlockOf(l, rect);
    const QPointF origin(rect.left(), top);
    const double scale = RasterScale(ctx);
    const QRgb rgb = qRgb(color.red(), color.green(), color.blue());
    // Glyphs may reach a little outside their lines (descenders, overhangs).
    const double pad = l.fontSize * 0.3;
    const QRectF region(rect.left() - pad, top - pad, rect.width() + 2 * pad, height + 2 * pad);
    if (_rasterGeneration != l.generation || _rasterScale != scale || _rasterColor != rgb || _rasterRegion != region) {
        // The picture ends a pad right of the lines' ink: a short word in a wide box keeps
        // no empty pixels beyond it (the left edge stays, so the glyphs sit as before).
        const QTextLayout& lines = LinesOf(l);
        double inkRight = region.left();
        for (int i = 0; i < lines.lineCount(); ++i)
            inkRight = std::max(inkRight, origin.x() + lines.lineAt(i).naturalTextRect().right());
        const double width = std::min(region.width(), inkRight + pad - region.left());
        const QSize px(std::clamp(int(std::ceil(width * scale)), 1, 4096),
                       std::clamp(int(std::ceil(region.height() * scale)), 1, 4096));
        QImage img(px, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter r(&img);
        r.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        r.scale(scale, scale);
        r.translate(-region.topLeft());
        r.setPen(QColor(rgb));
        lines.draw(&r, origin);
        r.end();
        ++g_picturesMade;
        if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
            ++g_picturesOffGuiThread;
        SetRaster(PackedImage::Pack(img));
        _rasterGeneration = l.generation;
        _rasterScale = scale;
        _rasterColor = rgb;
        _rasterRegion = region;
        if (_caretIndex < 0) _layout->layout.reset();
    }
    return &l;
}

void Text::PrepareDraw(const RenderContext& ctx) const { EnsureRaster(ctx); }

void Text::Paint(RenderContext& ctx) const {
    const Layout* prepared = EnsureRaster(ctx);
    if (!prepared) return;
    const Layout& l = *prepared;
    const QRectF rect = ctx.rect;
    const double alpha = EffectiveColor().alphaF() * ctx.opacity;
    QPainter& p = *ctx.painter;
    const auto [top, height] = BlockOf(l, rect);
    const QPointF origin(rect.left(), top);
    p.save();
    if (!_text.isEmpty()) {
        p.setOpacity(std::clamp(alpha, 0.0, 1.0));
        BlitPacked(p, QRectF(_rasterRegion.topLeft(), QSizeF(_raster.width() / _rasterScale, _raster.height() / _rasterScale)),
                   _raster, ctx.snap);
        p.setOpacity(1);
    }
    if (_caretVisible && _caretIndex >= 0 && _caretColor.alpha() > 0) {
        double x = rect.left();
        double y = top + l.caretTop;
        if (l.layout->lineCount() > 0) {
            const int index = std::clamp(_caretIndex, 0, int(l.shown.size()));
            int lineNo = 0;
            for (int i = 0; i < l.layout->lineCount(); ++i)
                if (index >= l.layout->lineAt(i).textStart()) lineNo = i;
            const QTextLine line = l.layout->lineAt(lineNo);
            x = origin.x() + line.cursorToX(index);
            y = origin.y() + line.y();
        } else {
            const Qt::Alignment h = HorizontalOf(_alignment);
            if (h == Qt::AlignHCenter) x = rect.center().x();
            else if (h == Qt::AlignRight) x = rect.right();
        }
        const double w = std::max(4.0, l.fontSize * 0.07);
        QColor c = _caretColor;
        c.setAlphaF(float(c.alphaF() * ctx.opacity));
        p.fillRect(QRectF(x - w / 2, y, w, l.caretHeight), c);
    }
    p.restore();
}

std::unique_ptr<Component> Text::Clone() const {
    auto c = std::make_unique<Text>();
    CopyGraphicTo(*c);
    c->_text = _text;
    c->_role = _role;
    c->_fontSize = _fontSize;
    c->_minFontSize = _minFontSize;
    c->_bold = _bold;
    c->_alignment = _alignment;
    c->_wrap = _wrap;
    c->_lineSpacing = _lineSpacing;
    return c;
}

} // namespace engine
