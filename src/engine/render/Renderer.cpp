#include "engine/render/Renderer.h"

#include "engine/Engine.h"
#include "engine/components/Graphic.h"
#include "engine/components/Image.h"
#include "engine/components/RectMask.h"
#include "engine/components/SoftMask.h"
#include "engine/core/Screen.h"
#include "engine/render/FocusRing.h"
#include "engine/render/PackedImage.h"
#include "engine/render/RenderContext.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

namespace engine {

namespace {

const QTransform Y_FLIP(1, 0, 0, -1, 0, 0);

struct Pass {
    Engine* engine;
    QTransform worldToDevice;
    QRectF deviceClip; // the viewport, in device coordinates
    double time;
    const QRegion* screenClip = nullptr; // skip subtrees drawn outside it (screen pixels)
    QTransform base;                     // the painter's own transform, under everything
    bool snap = false;                   // see RenderContext::snap
    double screenScale = 1;              // see RenderContext::screenScale
    int maskDepth = 0;                   // soft masks being drawn around this pass
    bool inPicture = false;              // drawing a turned element's subtree picture
    bool prepare = false;                // only PrepareDraw, no painting (see Renderer::Prepare)
    // Preparing: the target's device pixels, and whether an image found on the way covers
    // them opaquely (so the background under everything would not show).
    struct Cover {
        QRect target;
        bool found = false;
    }* cover = nullptr;
    bool clipped = false; // under a mask: drawn only partly, whatever it covers
};

// Layer and mask images of soft masks, one pair per nesting level, reused from frame to frame
// (grown to the largest masked area up to MAX_POOLED bytes each; a larger area gets images of
// its own for the frame): allocating two images per masked element per frame was most of a
// masked screen's paint.
struct MaskBuffers {
    QImage layer, mask;
};
constexpr qsizetype MAX_POOLED = 4 * 1024 * 1024;
// A deque: a mask inside a mask adds a level while the outer one's images are in use.
std::deque<MaskBuffers>& MaskPool() {
    static std::deque<MaskBuffers> pool;
    return pool;
}
QImage& Scratch(QImage& buffer, QImage& own, QSize size, QImage::Format format) {
    if (buffer.width() >= size.width() && buffer.height() >= size.height()) return buffer;
    const QSize grown = size.expandedTo(buffer.size());
    const int bytesPerPixel = format == QImage::Format_Alpha8 ? 1 : 4;
    if (qsizetype(grown.width()) * grown.height() * bytesPerPixel > MAX_POOLED) {
        own = QImage(size, format);
        return own;
    }
    buffer = QImage(grown, format);
    return buffer;
}
// The rows a turned picture is built in and drawn from, reused from frame to frame: a fresh
// band of a card's width is mapped and faulted in anew every frame for every turned picture.
QImage& BandPool() {
    static QImage pool;
    return pool;
}
// A view of `size` onto the pooled rows (grown as needed up to MAX_POOLED, else rows of its own).
QImage BandRows(QSize size, QImage& own) {
    QImage& rows = Scratch(BandPool(), own, size, QImage::Format_ARGB32_Premultiplied);
    return QImage(rows.bits(), size.width(), size.height(), rows.bytesPerLine(), rows.format());
}
void ClearArea(QImage& image, QSize size) {
    const size_t bytes = size_t(size.width()) * size_t(image.depth() / 8);
    for (int y = 0; y < size.height(); ++y) std::memset(image.scanLine(y), 0, bytes);
}

// Device pixels of antialiasing that may fall outside an element's mapped extent.
constexpr int BLEED = 2;

void DrawElement(const Pass& pass, QPainter& p, const Element* e, const QTransform& parentWorld, const Rect& parentRect,
                 double parentOpacity);

void DrawChildren(const Pass& pass, QPainter& p, const Element* e, const QTransform& world, const Rect& rect, double opacity) {
    for (int i = 0; i < e->ChildCount(); ++i) DrawElement(pass, p, e->Child(i), world, rect, opacity);
}

void DrawGraphics(QPainter& p, const Element* e, RenderContext& ctx, const QTransform& draw, const QTransform& base) {
    for (int i = 0; i < e->ComponentCount(); ++i) {
        auto* g = dynamic_cast<const Graphic*>(e->ComponentAt(i));
        if (!g || !g->IsActiveAndEnabled()) continue;
        p.setTransform(draw * base);
        g->Paint(ctx);
    }
}

void DrawSoftMasked(const Pass& pass, QPainter& p, const Element* e, RenderContext& ctx, const QTransform& draw,
                    const QTransform& world, const Rect& rect, double opacity, bool showGraphic) {
    if (showGraphic) DrawGraphics(p, e, ctx, draw, pass.base);
    const QRect bounds = draw.mapRect(ctx.rect).intersected(pass.deviceClip).toAlignedRect();
    if (bounds.isEmpty()) return;
    // The children go into a layer, which the mask's own coverage then cuts.
    auto& pool = MaskPool();
    if (int(pool.size()) <= pass.maskDepth) pool.resize(size_t(pass.maskDepth) + 1);
    const QSize size = bounds.size();
    QImage ownLayer, ownMask;
    QImage& layer = Scratch(pool[size_t(pass.maskDepth)].layer, ownLayer, size, QImage::Format_ARGB32_Premultiplied);
    ClearArea(layer, size);
    const QTransform shift = QTransform::fromTranslate(-bounds.x(), -bounds.y());
    {
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints());
        lp.setClipRect(QRect(QPoint(0, 0), size));
        Pass inner = pass;
        inner.worldToDevice = pass.worldToDevice * shift;
        inner.deviceClip = QRectF(QPointF(0, 0), QSizeF(size));
        inner.screenClip = nullptr; // drawn bounds are screen pixels, the layer's are its own
        inner.base = QTransform();
        inner.maskDepth = pass.maskDepth + 1;
        DrawChildren(inner, lp, e, world, rect, opacity);

        // Only its coverage counts: a byte a pixel.
        QImage& mask = Scratch(pool[size_t(pass.maskDepth)].mask, ownMask, size, QImage::Format_Alpha8);
        ClearArea(mask, size);
        {
            QPainter mp(&mask);
            mp.setClipRect(QRect(QPoint(0, 0), size));
            mp.setRenderHints(p.renderHints());
            mp.setTransform(draw * shift);
            bool drawn = false;
            for (int i = 0; i < e->ComponentCount(); ++i) {
                auto* g = dynamic_cast<const Graphic*>(e->ComponentAt(i));
                if (!g || !g->IsActiveAndEnabled()) continue;
                RenderContext mctx = ctx;
                mctx.painter = &mp;
                mctx.opacity = 1;
                g->Paint(mctx);
                drawn = true;
            }
            if (!drawn) mp.fillRect(ctx.rect, Qt::black);
        }
        lp.resetTransform();
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(QPoint(0, 0), mask, QRect(QPoint(0, 0), size));
    }
    p.save();
    p.setTransform(pass.base);
    p.drawImage(bounds.topLeft(), layer, QRect(QPoint(0, 0), size));
    p.restore();
}

// Opacity and scale an element's own components give it, and whether it masks; false when
// nothing of it is drawn.
struct Own {
    double opacity, visualScale = 1;
    const SoftMask* softMask = nullptr;
    bool rectMask = false;
};
Own OwnOf(const Element* e, double parentOpacity) {
    Own own{parentOpacity};
    for (int i = 0; i < e->ComponentCount(); ++i) {
        const Component* c = e->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        own.opacity *= c->RenderOpacity();
        own.visualScale *= c->RenderScale();
        if (auto* sm = dynamic_cast<const SoftMask*>(c)) own.softMask = sm;
        else if (dynamic_cast<const RectMask*>(c)) own.rectMask = true;
    }
    return own;
}

// What `e` (of `rect`) and its subtree draw, in the drawing space of the element `toTop` maps
// into; false when something in it draws in world space (a trail), which a picture of the
// subtree cannot carry.
bool SubtreeExtent(const Element* e, const Rect& rect, const QTransform& toTop, double opacity, QRectF& out) {
    const QRectF own(rect.x, -(rect.y + rect.height), rect.width, rect.height);
    for (int i = 0; i < e->ComponentCount(); ++i) {
        const Component* c = e->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        if (!c->WorldPaintExtent().isEmpty()) return false;
        const QRectF local = c->PaintExtent(own);
        if (!local.isEmpty()) out = out.united(toTop.mapRect(local));
    }
    for (int i = 0; i < e->ChildCount(); ++i) {
        const Element* child = e->Child(i);
        if (!child->ActiveInHierarchy()) continue;
        const Own o = OwnOf(child, opacity);
        if (o.opacity <= 0.002) continue;
        QTransform local = child->LocalMatrixIn(rect);
        if (o.visualScale != 1) local = QTransform::fromScale(o.visualScale, o.visualScale) * local;
        if (!SubtreeExtent(child, child->RectIn(rect), Y_FLIP * local * Y_FLIP * toTop, o.opacity, out)) return false;
    }
    return true;
}

// A turned element's picture, in bands of rows, each cut into tiles packed on their own: a
// card's flat interior takes a few runs a row, and a tile through a photo stays as it is
// without keeping the flat rest of its rows whole. Each band holds a row of its neighbours'
// on either side, so the filtered draw reads there what the whole picture would have.
struct BandedPicture final : Element::SubtreePicture {
    static constexpr int ROWS = 128, COLUMNS = 128;
    QSize size; // pixels
    // Band k is picture rows [k * ROWS - 1, (k + 1) * ROWS + 1), its tiles left to right.
    std::vector<std::vector<PackedImage>> bands;
};

// Turned in the window (a card swinging in), an element with a subtree is drawn from a picture
// of it drawn unturned, turned as a whole: a filtered draw per picture, glyph run and shape of
// it each frame cost several times that. The picture is kept while only the element's own
// placement moves. False when it is not drawn so.
// It is drawn and kept band by band: a card-sized picture whole was the game's largest
// allocation (6 MB at phone size), and as bands of runs it is a fraction of that.
bool DrawTurnedSubtree(const Pass& pass, QPainter& p, const Element* e, const QTransform& parentWorld,
                       const Rect& parentRect, double parentOpacity, const QTransform& world, const QTransform& draw,
                       const Rect& rect, double opacity, double scale) {
    constexpr qint64 MAX_PIXELS = 2048 * 2048;
    constexpr int ROWS = BandedPicture::ROWS;
    auto& held = e->TurnedPicture();
    QRectF bounds;
    if (!SubtreeExtent(e, rect, QTransform(), opacity, bounds) || bounds.isEmpty() || !world.isInvertible()) {
        held.reset();
        return false;
    }
    const QSize px(int(std::ceil(bounds.width() * scale)) + 2 * BLEED, int(std::ceil(bounds.height() * scale)) + 2 * BLEED);
    if (qint64(px.width()) * px.height() > MAX_PIXELS) {
        held.reset();
        return false;
    }
    const std::uint64_t frame = pass.engine ? pass.engine->Clock().FrameCount() : 0;
    // The element's drawing space to the picture's pixels.
    const QTransform toPicture = QTransform::fromTranslate(-bounds.left(), -bounds.top()) *
                                 QTransform::fromScale(scale, scale) * QTransform::fromTranslate(BLEED, BLEED);
    auto* picture = static_cast<BandedPicture*>(held.get());
    // A band's rows with one of its neighbours' either side: built in, and drawn from.
    const QSize bandSize(px.width(), std::min(ROWS, px.height()) + 2);
    // The scale as measured off a turned transform wavers in its last digits from turn to turn.
    const bool same = picture && picture->bounds == bounds && std::abs(picture->scale - scale) <= 1e-6 * scale &&
                      picture->opacity == opacity && picture->size == px;
    // Drawn once per frame at most (the window draws a frame in a few parts): a picture that
    // marks itself while drawn (an image between sizes) is drawn again the next frame.
    if (!same || (e->ContentStamp() > picture->stamp && picture->frame != frame)) {
        if (!picture) {
            held = std::make_unique<BandedPicture>();
            picture = static_cast<BandedPicture*>(held.get());
        }
        picture->stamp = e->ContentStamp();
        picture->frame = frame;
        picture->bounds = bounds;
        picture->scale = scale;
        picture->opacity = opacity;
        picture->size = px;
        picture->bands.clear();
        picture->bytes = 0;
        QImage ownBand;
        QImage band = BandRows(bandSize, ownBand);
        for (int y = 0; y < px.height(); y += ROWS) {
            band.fill(Qt::transparent);
            QPainter lp(&band);
            lp.setRenderHints(p.renderHints());
            Pass inner = pass;
            inner.worldToDevice = world.inverted() * Y_FLIP * toPicture * QTransform::fromTranslate(0, 1 - y);
            // The picture's own rows only: past its edges the whole picture's filter reads its
            // edge rows again, which are clear.
            inner.deviceClip = QRectF(0, 0, px.width(), px.height()).translated(0, 1 - y).intersected(QRectF(QPointF(0, 0), QSizeF(band.size())));
            inner.screenClip = nullptr;
            inner.base = QTransform();
            inner.inPicture = true;
            lp.setClipRect(inner.deviceClip);
            DrawElement(inner, lp, e, parentWorld, parentRect, parentOpacity);
            lp.end();
            auto& tiles = picture->bands.emplace_back();
            for (int x = 0; x < band.width(); x += BandedPicture::COLUMNS) {
                // Packed straight from the band; only a tile kept as it is needs pixels of its own.
                const QImage view(band.constBits() + qsizetype(x) * 4, std::min(BandedPicture::COLUMNS, band.width() - x),
                                  band.height(), band.bytesPerLine(), band.format());
                PackedImage tile = PackedImage::Pack(view);
                tiles.push_back(tile.IsPacked() ? tile : PackedImage::Pack(view.copy()));
                picture->bytes += tiles.back().sizeInBytes();
            }
        }
    }
    p.save();
    p.setTransform(toPicture.inverted() * draw * pass.base);
    p.setOpacity(1);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Bands meet without a seam: each band is drawn whole, its outer rows too, so the filter
    // reads there what it would read in the whole picture, clipped unsmoothed to its own rows,
    // which gives each pixel to one band (a clip edge is a pixel's centre in or out; the image
    // draw's own edges are not, and leave a pixel out or draw it twice here and there). The
    // picture's own edge is clear, so no edge needs smoothing.
    p.setRenderHint(QPainter::Antialiasing, false);
    QImage ownStrip;
    QImage strip = BandRows(bandSize, ownStrip);
    for (size_t k = 0; k < picture->bands.size(); ++k) {
        const int y = int(k) * ROWS, rows = std::min(ROWS, px.height() - y);
        int x = 0;
        for (const PackedImage& tile : picture->bands[k]) {
            // The strip's own pixels at the tile's columns (its lines, its stride).
            QImage into(strip.bits() + x * 4, tile.width(), tile.height(), strip.bytesPerLine(), strip.format());
            tile.UnpackRows(0, 0, tile.width(), tile.height(), into);
            x += tile.width();
        }
        // A picture of one band needs no clip: its outer rows lie outside the picture, clear.
        if (picture->bands.size() == 1) {
            p.drawImage(QPointF(0, y - 1), strip);
            continue;
        }
        p.save();
        p.setClipRect(QRectF(0, y, px.width(), rows), Qt::IntersectClip);
        p.drawImage(QPointF(0, y - 1), strip);
        p.restore();
    }
    p.restore();
    return true;
}

void DrawElement(const Pass& pass, QPainter& p, const Element* e, const QTransform& parentWorld, const Rect& parentRect,
                 double parentOpacity) {
    if (!e->ActiveInHierarchy()) return;
    if (pass.screenClip && !pass.screenClip->intersects(e->DrawnBounds())) return;
    const Own own = OwnOf(e, parentOpacity);
    const double opacity = own.opacity, visualScale = own.visualScale;
    const SoftMask* softMask = own.softMask;
    const bool rectMask = own.rectMask;
    if (opacity <= 0.002) return;

    const Rect rect = e->RectIn(parentRect);
    QTransform local = e->LocalMatrixIn(parentRect);
    if (visualScale != 1) local = QTransform::fromScale(visualScale, visualScale) * local;
    const QTransform world = local * parentWorld;
    const QTransform device = world * pass.worldToDevice;
    const QTransform draw = Y_FLIP * device;

    RenderContext ctx;
    ctx.painter = &p;
    ctx.engine = pass.engine;
    ctx.rect = QRectF(rect.x, -(rect.y + rect.height), rect.width, rect.height);
    ctx.elementToDevice = draw;
    ctx.worldToDevice = pass.worldToDevice * pass.base;
    ctx.opacity = opacity;
    ctx.pixelScale = std::hypot(device.m11(), device.m12());
    ctx.screenScale = pass.screenScale;
    ctx.time = pass.time;
    ctx.snap = pass.snap;

    if (pass.prepare) {
        for (int i = 0; i < e->ComponentCount(); ++i) {
            auto* g = dynamic_cast<const Graphic*>(e->ComponentAt(i));
            if (!g || !g->IsActiveAndEnabled()) continue;
            g->PrepareDraw(ctx);
            // A soft mask may leave its own graphic out.
            if (pass.cover && !pass.clipped && !softMask)
                if (auto* image = dynamic_cast<const Image*>(g))
                    if (const std::optional<QRect> px = image->OpaqueDevicePixels(ctx); px && px->contains(pass.cover->target))
                        pass.cover->found = true;
        }
        // A soft mask's layer draws all its children, wherever the damage is.
        Pass inner = pass;
        if (softMask) inner.screenClip = nullptr;
        if (softMask || rectMask) inner.clipped = true;
        DrawChildren(inner, p, e, world, rect, opacity);
        return;
    }

    if (pass.snap && !pass.inPicture) {
        if (e->RotationZ() != 0 && e->ChildCount() > 0 && draw.type() > QTransform::TxScale) {
            if (DrawTurnedSubtree(pass, p, e, parentWorld, parentRect, parentOpacity, world, draw, rect, opacity,
                                  ctx.pixelScale))
                return;
        } else if (e->TurnedPicture()) {
            e->TurnedPicture().reset();
        }
    }
    for (int i = 0; i < e->ComponentCount(); ++i) {
        const Component* c = e->ComponentAt(i);
        if (c->IsActiveAndEnabled()) c->PaintBehind(ctx);
    }
    if (softMask) {
        DrawSoftMasked(pass, p, e, ctx, draw, world, rect, opacity, softMask->ShowMaskGraphic());
        return;
    }
    DrawGraphics(p, e, ctx, draw, pass.base);
    if (rectMask) {
        p.save();
        p.setTransform(draw * pass.base);
        p.setClipRect(ctx.rect, Qt::IntersectClip);
        DrawChildren(pass, p, e, world, rect, opacity);
        p.restore();
    } else {
        DrawChildren(pass, p, e, world, rect, opacity);
    }
}

} // namespace

// ---- Bounds -------------------------------------------------------------------------------------

struct Renderer::BoundsPass {
    QTransform worldToDevice;
    QRect deviceClip;
    std::uint64_t generation;
    const std::function<void(const QRect&)>* damage;
};

QRect Renderer::BoundsOf(const BoundsPass& pass, Element* e, const QTransform& parentWorld, const Rect& parentRect,
               double parentOpacity, bool underMarked) {
    if (!e->ActiveInHierarchy()) return {};
    const bool marked = e->_dirtyMark == pass.generation;
    // As DrawElement walks: the same opacity cut-off, scale, masks and transforms.
    double opacity = parentOpacity;
    double visualScale = 1;
    bool masked = false;
    for (int i = 0; i < e->ComponentCount(); ++i) {
        const Component* c = e->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        opacity *= c->RenderOpacity();
        visualScale *= c->RenderScale();
        if (dynamic_cast<const SoftMask*>(c) || dynamic_cast<const RectMask*>(c)) masked = true;
    }
    QRect total;
    if (opacity > 0.002) {
        const Rect rect = e->RectIn(parentRect);
        QTransform local = e->LocalMatrixIn(parentRect);
        if (visualScale != 1) local = QTransform::fromScale(visualScale, visualScale) * local;
        const QTransform world = local * parentWorld;
        const QTransform draw = Y_FLIP * world * pass.worldToDevice;
        const QRectF own(rect.x, -(rect.y + rect.height), rect.width, rect.height);
        QRectF drawn;
        for (int i = 0; i < e->ComponentCount(); ++i) {
            const Component* c = e->ComponentAt(i);
            if (!c->IsActiveAndEnabled()) continue;
            const QRectF local = c->PaintExtent(own);
            if (!local.isEmpty()) drawn = drawn.united(draw.mapRect(local));
            const QRectF inWorld = c->WorldPaintExtent();
            if (!inWorld.isEmpty()) drawn = drawn.united(pass.worldToDevice.mapRect(inWorld));
        }
        if (!drawn.isEmpty()) total = drawn.toAlignedRect().adjusted(-BLEED, -BLEED, BLEED, BLEED);
        QRect children;
        for (int i = 0; i < e->ChildCount(); ++i)
            children |= BoundsOf(pass, e->Child(i), world, rect, opacity, underMarked || marked);
        if (masked) children &= draw.mapRect(own).toAlignedRect().adjusted(-BLEED, -BLEED, BLEED, BLEED);
        total = (total | children) & pass.deviceClip;
    }
    e->_drawnBounds = total;
    if (marked && !underMarked) (*pass.damage)(total);
    return total;
}

void Renderer::UpdateBounds(Engine& engine, std::uint64_t generation, const std::function<void(const QRect&)>& damage) {
    engine.UpdateLayout();
    const Rect vp = engine.MainCamera().PixelViewport(Screen::Width(), Screen::Height());
    const QRectF device(vp.x, Screen::Height() - vp.y - vp.height, vp.width, vp.height);
    const double units = engine.CanvasScale();
    BoundsPass pass;
    pass.worldToDevice = QTransform(units, 0, 0, -units, device.center().x(), device.center().y());
    pass.deviceClip = device.toAlignedRect();
    pass.generation = generation;
    pass.damage = &damage;
    BoundsOf(pass, engine.Root(), QTransform(), Rect(), 1.0, false);
}

namespace {

// The pass over the canvas drawn into `target`.
Pass CanvasPass(Engine& engine, const QRectF& target, const QRegion* screenClip, bool snap) {
    const double k = target.width() / Screen::Width();
    const Rect vp = engine.MainCamera().PixelViewport(Screen::Width(), Screen::Height());
    const QRectF device(target.left() + vp.x * k, target.top() + (Screen::Height() - vp.y - vp.height) * k, vp.width * k,
                        vp.height * k);
    const double unitsToDevice = engine.CanvasScale() * k;
    Pass pass;
    pass.engine = &engine;
    pass.worldToDevice = QTransform(unitsToDevice, 0, 0, -unitsToDevice, device.center().x(), device.center().y());
    pass.screenScale = unitsToDevice;
    pass.deviceClip = device;
    pass.time = engine.Clock().UnscaledTime();
    pass.screenClip = screenClip;
    pass.snap = snap;
    return pass;
}

} // namespace

bool Renderer::Prepare(Engine& engine, const QRectF& target, const QRegion* screenClip, bool snap) {
    Pass pass = CanvasPass(engine, target, screenClip, snap);
    pass.prepare = true;
    // Only where the elements may draw: the background alone fills outside the viewport (the
    // pixels a rectangle clip lets through: its edges rounded).
    Pass::Cover cover{target.toAlignedRect()};
    const QRectF& clip = pass.deviceClip;
    const QRect clipped(QPoint(qRound(clip.left()), qRound(clip.top())), QPoint(qRound(clip.right()) - 1, qRound(clip.bottom()) - 1));
    if (clipped.contains(cover.target)) pass.cover = &cover;
    QPainter none; // not drawn with
    DrawElement(pass, none, engine.Root(), QTransform(), Rect(), 1.0);
    return cover.found;
}

void Renderer::Render(Engine& engine, QPainter& p, const QRectF& target, const QRegion* screenClip, bool snap, bool layout,
                      bool background) {
    if (layout) engine.UpdateLayout();
    UnpackedFrame(engine.Clock().FrameCount());
    p.save();
    if (background) p.fillRect(target, engine.MainCamera().BackgroundColor());
    Pass pass = CanvasPass(engine, target, screenClip, snap);
    pass.base = p.transform();
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // Within the region being repainted, if any.
    p.setClipRect(pass.deviceClip, Qt::IntersectClip);
    DrawElement(pass, p, engine.Root(), QTransform(), Rect(), 1.0);
    FocusRing::Paint(engine, p, pass.worldToDevice, pass.base);
    p.restore();
}

qsizetype Renderer::PooledMaskBytes() {
    qsizetype bytes = 0;
    for (const MaskBuffers& b : MaskPool()) bytes += b.layer.sizeInBytes() + b.mask.sizeInBytes();
    return bytes + BandPool().sizeInBytes();
}

void Renderer::ReleasePooledMasks() {
    MaskPool().clear();
    BandPool() = QImage();
}

QImage Renderer::RenderToImage(Engine& engine) {
    QImage image(Screen::Width(), Screen::Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    Render(engine, p, QRectF(0, 0, Screen::Width(), Screen::Height()));
    p.end();
    return image;
}

} // namespace engine
