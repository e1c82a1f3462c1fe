#include "engine/render/EngineWindow.h"

#include "engine/Engine.h"
#include "engine/access/AccessibilityBridge.h"
#include "engine/core/Screen.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QWheelEvent>
#include <cmath>
#include <utility>

namespace engine {

EngineWindow::EngineWindow(Engine& engine) : _engine(engine) {
    setTitle(QStringLiteral("Whovote"));
    // A phone-shaped window that fits a desktop screen.
    const double aspect = double(Screen::Width()) / Screen::Height();
    const int h = 900;
    resize(int(h * aspect), h);
    // update(region), not requestUpdate(): a paint-device window repaints only a dirty region,
    // and requestUpdate() alone marks none. Only what changed is repainted.
    engine.SetRenderRequest([this] {
        _requested = true;
        update(ToWindow(_engine.FrameDamage()));
    });
    AccessibilityBridge::Install(engine, *this);
}

EngineWindow::~EngineWindow() {
    AccessibilityBridge::Uninstall(*this);
    _engine.SetRenderRequest(nullptr);
}

QRegion EngineWindow::ToWindow(const QRegion& screen) const {
    const QRectF r = ScreenRect();
    const double kx = r.width() / Screen::Width(), ky = r.height() / Screen::Height();
    QRegion out;
    for (const QRect& s : screen) {
        // Outwards to whole window pixels, and one more for the scaling's filtering.
        const QRectF w(r.left() + s.x() * kx, r.top() + s.y() * ky, s.width() * kx, s.height() * ky);
        out += w.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return out;
}

QRegion EngineWindow::DeviceToScreen(const QRegion& device) const {
    const QRectF r = DeviceScreenRect();
    if (r.width() <= 0 || r.height() <= 0) return {};
    const double kx = Screen::Width() / r.width(), ky = Screen::Height() / r.height();
    QRegion out;
    for (const QRect& w : device) {
        const QRectF s((w.x() - r.left()) * kx, (w.y() - r.top()) * ky, w.width() * kx, w.height() * ky);
        out += s.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return out;
}

std::vector<QRect> EngineWindow::PaintParts(const QRegion& region, qint64 slack) {
    std::vector<QRect> parts(region.begin(), region.end());
    auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    // Greedily, the pair whose union adds least; a region has a few dozen rectangles at most.
    while (parts.size() > 1) {
        qint64 best = slack + 1;
        size_t bi = 0, bj = 0;
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const qint64 extra = area(parts[i].united(parts[j])) - area(parts[i]) - area(parts[j]);
                if (extra < best) {
                    best = extra;
                    bi = i;
                    bj = j;
                }
            }
        if (best > slack) break;
        parts[bi] = parts[bi].united(parts[bj]);
        parts.erase(parts.begin() + std::ptrdiff_t(bj));
    }
    return parts;
}

QRectF EngineWindow::DeviceScreenRect() const {
    const double dpr = devicePixelRatio();
    const QSizeF window(width() * dpr, height() * dpr);
    const QSizeF phone(Screen::Width(), Screen::Height());
    QSizeF fitted = phone.scaled(window, Qt::KeepAspectRatio);
    // A window of the phone's size (give or take the rounding of its scale) shows it pixel for
    // pixel, at a whole-pixel offset: every picture is then copied, never filtered.
    if (std::abs(fitted.width() - phone.width()) < 1.5 && std::abs(fitted.height() - phone.height()) < 1.5)
        return QRectF(QPointF(std::floor((window.width() - phone.width()) / 2), std::floor((window.height() - phone.height()) / 2)),
                      phone);
    return QRectF(QPointF((window.width() - fitted.width()) / 2, (window.height() - fitted.height()) / 2), fitted);
}

QRectF EngineWindow::ScreenRect() const {
    const double dpr = devicePixelRatio();
    const QRectF d = DeviceScreenRect();
    return QRectF(d.x() / dpr, d.y() / dpr, d.width() / dpr, d.height() / dpr);
}

QPointF EngineWindow::ToScreen(QPointF windowPos) const {
    const QRectF r = ScreenRect();
    if (r.width() <= 0 || r.height() <= 0) return {};
    return {(windowPos.x() - r.left()) * Screen::Width() / r.width(), (windowPos.y() - r.top()) * Screen::Height() / r.height()};
}

void EngineWindow::paintEvent(QPaintEvent* event) {
    QElapsedTimer work;
    work.start();
    // Drawn in device pixels, one rectangle of the region at a time: a plain rectangle clip
    // keeps pictures on the raster engine's copying path, a region with holes does not.
    const double dpr = devicePixelRatio();
    const QRectF target = DeviceScreenRect();
    QPainter p(this);
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    QRegion device;
    for (const QRect& r : event->region())
        device += QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect();
    // The borders are black; inside the phone screen the renderer's opaque background covers
    // every whole pixel, so only what it may leave is cleared first (a full-screen fill less).
    QRect covered;
    if (_engine.MainCamera().BackgroundColor().alpha() == 255)
        covered = QRect(QPoint(int(std::ceil(target.left())), int(std::ceil(target.top()))),
                        QPoint(int(std::floor(target.right())) - 1, int(std::floor(target.bottom())) - 1));
    // Laid out once for all the parts: each part's pass would settle the same layout again.
    _engine.UpdateLayout();
    const std::vector<QRect> parts = PaintParts(device);
    std::vector<QRegion> screens;
    QRegion all;
    for (const QRect& r : parts) {
        screens.push_back(DeviceToScreen(QRegion(r)));
        all += screens.back();
    }
    // Texts are drawn into their pictures here: the fonts' engines and glyphs stay this
    // thread's alone, not made again for the drawing thread.
    // An opaque picture over the whole screen (a background) hides the camera's colour: one
    // full-screen fill less, the first frame's dearest after the background itself.
    const bool hidden = _engine.PrepareRender(target, &all, true);
    auto draw = [&] {
        for (size_t i = 0; i < parts.size(); ++i) {
            p.setClipRect(parts[i]);
            for (const QRect& uncovered : QRegion(parts[i]).subtracted(QRegion(covered))) p.fillRect(uncovered, Qt::black);
            _engine.Render(p, target, &screens[i], true, false, !hidden);
        }
    };
    if (!DrawOnPoolThread(draw)) draw();
    p.end();
    _engine.Stats().AddPaint(work.nsecsElapsed() / 1e6, !_requested);
    _engine.Stats().SetPaintedScreen(int(std::lround(target.width())), int(std::lround(target.height())));
    _requested = false;
    if (_firstPaint) std::exchange(_firstPaint, nullptr)();
}

bool EngineWindow::DrawOnPoolThread(const std::function<void()>& draw) {
    // Qt's raster engine hands every fill of more than a few dozen lines to its thread pool and
    // waits for it, unless the painting thread is one of the pool's own: on a phone's few cores
    // the hand-overs cost several times the filling (a dozen small fills take 7 ms instead of
    // 1). So the frame is drawn on one pool thread while this thread waits, as it would for its
    // own drawing; nothing else runs meanwhile. If no pool thread is free, it is drawn here.
    QSemaphore done;
    if (!QThreadPool::globalInstance()->tryStart([&] {
            draw();
            done.release();
        }))
        return false;
    done.acquire();
    return true;
}

void EngineWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) _engine.Input().PointerDown(ToScreen(e->position()));
    // A right click does what a long press does on a phone.
    else if (e->button() == Qt::RightButton) _engine.Input().SecondaryClick(ToScreen(e->position()));
}

void EngineWindow::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) _engine.Input().PointerMove(ToScreen(e->position()));
}

void EngineWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) _engine.Input().PointerUp(ToScreen(e->position()));
}

void EngineWindow::wheelEvent(QWheelEvent* e) {
    _engine.Input().Scroll(ToScreen(e->position()), e->angleDelta().y() / 120.0);
}

void EngineWindow::keyPressEvent(QKeyEvent* e) {
    using K = KeyInput::Key;
    if (e->matches(QKeySequence::Paste)) {
        _engine.Input().Key({K::Paste, QGuiApplication::clipboard()->text()});
        return;
    }
    switch (e->key()) {
    case Qt::Key_Backspace: _engine.Input().Key(KeyInput::Named(K::Backspace)); return;
    case Qt::Key_Delete: _engine.Input().Key(KeyInput::Named(K::Delete)); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: _engine.Input().Key(KeyInput::Named(K::Enter)); return;
    case Qt::Key_Escape: _engine.Input().Key(KeyInput::Named(K::Escape)); return;
    case Qt::Key_Left: _engine.Input().Key(KeyInput::Named(K::Left)); return;
    case Qt::Key_Right: _engine.Input().Key(KeyInput::Named(K::Right)); return;
    case Qt::Key_Home: _engine.Input().Key(KeyInput::Named(K::Home)); return;
    case Qt::Key_End: _engine.Input().Key(KeyInput::Named(K::End)); return;
    case Qt::Key_Tab: _engine.Input().Key(KeyInput::Named(K::Tab)); return;
    case Qt::Key_Backtab: _engine.Input().Key(KeyInput::Named(K::BackTab)); return;
    case Qt::Key_Up: _engine.Input().Key(KeyInput::Named(K::Up)); return;
    case Qt::Key_Down: _engine.Input().Key(KeyInput::Named(K::Down)); return;
    default: break;
    }
    if (!e->text().isEmpty() && e->text().at(0).isPrint()) _engine.Input().TypeText(e->text());
}

void EngineWindow::focusOutEvent(QFocusEvent*) { _engine.Input().Cancel(); }

} // namespace engine
