#pragma once

#include <QRasterWindow>

namespace engine {

class Engine;

// The desktop window: shows the phone screen scaled to fit with black borders, and feeds
// mouse, wheel and keys to the engine's input in virtual screen pixels.
class EngineWindow : public QRasterWindow {
public:
    explicit EngineWindow(Engine& engine);
    ~EngineWindow() override;

    // The phone screen's rectangle inside the window.
    QRectF ScreenRect() const;
    QPointF ToScreen(QPointF windowPos) const;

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
};

} // namespace engine
