#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <functional>

namespace engine {

class Element;
class Engine;
struct Rect;

// Paints the phone screen: the camera's background everywhere, then the canvas inside the
// camera's viewport, walking the active tree in sibling order (an element's graphics, then
// its children). Masks clip their children; soft masks fade them by the mask's coverage.
class Renderer {
public:
    // Draws the whole virtual screen into `target` (in the painter's coordinates). With
    // `screenClip` (virtual screen pixels), subtrees whose drawn bounds miss it are skipped.
    // With `snap`, pictures within a pixel of their size are copied at whole pixels (the window).
    // Without `layout` the layout is taken as settled (a window drawing its damage in parts).
    // Without `background` the camera's colour is not filled in first (Prepare found it hidden).
    static void Render(Engine& engine, QPainter& painter, const QRectF& target, const QRegion* screenClip = nullptr,
                       bool snap = false, bool layout = true, bool background = true);
    // Walks what Render with the same arguments would draw (the layout settled) and lets each
    // graphic make what it needs the fonts for (Graphic::PrepareDraw), painting nothing: the
    // window does it on the GUI thread before its drawing thread renders. Answers whether an
    // image drawn covers the whole target with opaque colour (Image::OpaqueDevicePixels), so
    // the background's fill under it would not show: a full-screen pass less in a full frame.
    static bool Prepare(Engine& engine, const QRectF& target, const QRegion* screenClip = nullptr, bool snap = false);
    // Works out, in virtual screen pixels, the area each shown element and its subtree draws
    // in (Element::DrawnBounds), and reports the new area of every element marked in
    // `generation` (not those under a marked ancestor, whose area holds theirs).
    static void UpdateBounds(Engine& engine, std::uint64_t generation, const std::function<void(const QRect&)>& damage);

    // Bytes the soft masks' reused layer and mask images, and the turned pictures' reused rows,
    // hold now.
    static qsizetype PooledMaskBytes();
    // Lets them go (the next soft mask or turned picture drawn makes them again).
    static void ReleasePooledMasks();

    // The virtual screen at its own size.
    static QImage RenderToImage(Engine& engine);

private:
    struct BoundsPass;
    static QRect BoundsOf(const BoundsPass& pass, Element* e, const QTransform& parentWorld, const Rect& parentRect,
                          double parentOpacity, bool underMarked);
};

} // namespace engine
