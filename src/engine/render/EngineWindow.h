#pragma once

#include <QRasterWindow>
#include <QRegion>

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Engine& _engine;
    bool _requested = false; // a frame asked for the coming paint
    std::function<void()> _firstPaint;
};

} // namespace engine
