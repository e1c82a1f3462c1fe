/*
 * Keeps one engine and window pair, set by Install and cleared by Uninstall, which the factory
 * reads on each request to build the accessible screen for that window and to answer null for
 * other objects.
 */
#include "engine/access/AccessibilityBridge.h"

#include "engine/access/AccessibleScreen.h"
#include "engine/core/Screen.h"
#include "engine/render/EngineWindow.h"

#include <QAccessible>

namespace engine {

namespace {

struct Bound {
    Engine* engine = nullptr;
    EngineWindow* window = nullptr;
};

Bound& Current() {
    static Bound bound;
    return bound;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
    Bound& b = Current();
    if (!b.engine || !b.window || object != b.window) return nullptr;
    EngineWindow* window = b.window;
    return new AccessibleScreen(*b.engine, window, [window](const QRectF& r) {
        // Virtual screen pixels to the window's phone rectangle, then to the desktop.
        const QRectF phone = window->ScreenRect();
        // One scale serves both axes. With a phone rectangle 540 wide at left 100 and a virtual
        // width of 1080, k is 0.5 and x 300 lands at window x 250.
        const double k = phone.width() / Screen::Width();
        const QRectF inWindow(phone.left() + r.left() * k, phone.top() + r.top() * k, r.width() * k, r.height() * k);
        return QRect(window->mapToGlobal(inWindow.topLeft().toPoint()), inWindow.size().toSize());
    });
}

} // namespace

void AccessibilityBridge::Install(Engine& engine, EngineWindow& window) {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(Factory);
        installed = true;
    }
    Current() = Bound{&engine, &window};
}

void AccessibilityBridge::Uninstall(const EngineWindow& window) {
    // A window already replaced by a later Install must not clear the newer pair.
    if (Current().window == &window) Current() = Bound{};
}

} // namespace engine
