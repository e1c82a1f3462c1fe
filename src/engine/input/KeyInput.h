#pragma once

#include <QString>

namespace engine {

// A key as the input system receives it: a named key, or typed text. The focused input field
// takes it first; what it leaves goes to keyboard navigation (Tab, BackTab, arrows, Enter,
// Space, Escape).
struct KeyInput {
    enum class Key { Text, Backspace, Delete, Enter, Escape, Left, Right, Home, End, Tab, Paste, BackTab, Up, Down, Space };
    Key key = Key::Text;
    QString text; // for Text (and Paste: the clipboard's text)

    static KeyInput Typed(const QString& s) { return {Key::Text, s}; }
    static KeyInput Named(Key k) { return {k, {}}; }
};

} // namespace engine
