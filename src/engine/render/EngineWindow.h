#pragma once

#include <QRasterWindow>
#include <QRegion>
#include <functional>
#include <vector>

#include <functional>

namespace engine {

class Engine;

// The desktop window: shows the phone screen scaled to fit with black borders, and feeds
// mouse, wheel and keys to the engine's input in virtual screen pixels.
class EngineWindow : public QRasterWindow {
public:
    explicit EngineWindow(Engine& engine);
    ~EngineWindow() override;

    // The phone screen's rectangle inside the window, in window and in device pixels.
    QRectF ScreenRect() const;
    QRectF DeviceScreenRect() const;
    QPointF ToScreen(QPointF windowPos) const;
    // Virtual screen pixels to window pixels, and device pixels to virtual screen pixels,
    // rounded outwards.
    QRegion ToWindow(const QRegion& screen) const;
    QRegion DeviceToScreen(const QRegion& device) const;
    // Called once, right after the first paint (before it reaches the screen: defer real work).
    void SetFirstPaintCallback(std::function<void()> callback) { _firstPaint = std::move(callback); }
    // The rectangles a damaged region is drawn in: each is a pass over the whole tree, and
    // whatever reaches several of them (a trail, a big card) is drawn in each, so two are
    // drawn as one where their union adds at most `slack` pixels to what they cover.
    static std::vector<QRect> PaintParts(const QRegion& region, qint64 slack = PART_SLACK);
    static constexpr qint64 PART_SLACK = 160 * 1024;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Runs `draw` on a thread of Qt's global pool and waits for it; false when none is free.
    static bool DrawOnPoolThread(const std::function<void()>& draw);

    Engine& _engine;
    bool _requested = false; // a frame asked for the coming paint
    std::function<void()> _firstPaint;
};

} // namespace engine
