#pragma once

#include "engine/core/Subscription.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QRectF>
#include <QWindow>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class Element;
class Engine;

// The screen as a screen reader sees it: the window, and under it, in reading order, every
// element the player can see and reach that is pressable (buttons, toggles, fields) or says
// something (texts). A button's own texts are its name, not children of their own. The list
// is read afresh whenever it is asked for, so it follows the screens as they change.
class AccessibleScreen : public QAccessibleInterface {
public:
    // Virtual screen pixels to desktop coordinates (identity when there is no window).
    using ToDesktop = std::function<QRect(const QRectF&)>;

    AccessibleScreen(Engine& engine, QWindow* window, ToDesktop toDesktop = {});
    ~AccessibleScreen() override;

    // The elements exposed now, in reading order.
    std::vector<Element*> Exposed() const;
    // The interface of one element (made once, kept by Qt's accessibility cache).
    QAccessibleInterface* InterfaceOf(Element* element) const;
    QRect ToDesktopRect(const QRectF& screenRect) const;
    Engine& GetEngine() const { return _engine; }

    // ---- QAccessibleInterface ----------------------------------------------------------------
    bool isValid() const override { return true; }
    QObject* object() const override { return _window; }
    QWindow* window() const override { return _window; }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Window; }
    QAccessible::State state() const override;

private:
    void Forget(Element* element) const;
    void OnFocusMoved(Element* element);

    Engine& _engine;
    QPointer<QWindow> _window;
    ToDesktop _toDesktop;
    mutable std::unordered_map<const Element*, QAccessible::Id> _ids;
    Subscription _focus;
};

} // namespace engine
