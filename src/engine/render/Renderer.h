#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace engine {

class Engine;

// Paints the phone screen: the camera's background everywhere, then the canvas inside the
// camera's viewport, walking the active tree in sibling order (an element's graphics, then
// its children). Masks clip their children; soft masks fade them by the mask's coverage.
class Renderer {
public:
    // Draws the whole virtual screen into `target` (in the painter's coordinates).
    static void Render(Engine& engine, QPainter& painter, const QRectF& target);
    // The virtual screen at its own size.
    static QImage RenderToImage(Engine& engine);
};

} // namespace engine
