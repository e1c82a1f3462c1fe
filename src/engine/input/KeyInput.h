#pragma once

#include <QString>

namespace engine {

// A key as the focused input field receives it: a named key, or typed text.
struct KeyInput {
    enum class Key { Text, Backspace, Delete, Enter, Escape, Left, Right, Home, End, Tab, Paste };
    Key key = Key::Text;
    QString text; // for Text (and Paste: the clipboard's text)

    static KeyInput Typed(const QString& s) { return {Key::Text, s}; }
    static KeyInput Named(Key k) { return {k, {}}; }
};

} // namespace engine
