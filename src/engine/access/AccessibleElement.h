#pragma once

#include "engine/core/Object.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

namespace engine {

class AccessibleScreen;
class Element;

// One element for the screen reader: its role from what it is (button, toggle, field, text),
// its name (AccessibleNames), its state (focused, pressed, checked, unavailable), its place on
// the desktop, and a press action that goes through keyboard focus and the pointer path.
class AccessibleElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleElement(const AccessibleScreen& screen, Element* element);

    Element* GetElement() const { return _element.Get(); }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const AccessibleScreen& _screen;
    WeakRef<Element> _element;
};

} // namespace engine
