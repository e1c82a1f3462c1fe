#pragma once

#include "engine/core/Rect.h"

#include <QMarginsF>

namespace engine {

// The virtual phone screen in device pixels. Every "screen width/height in pixels" of the game
// means this screen, never the desktop window that shows it scaled. Configured once by the app
// (or a test) before views are built.
class Screen {
public:
    static constexpr int DEFAULT_WIDTH = 1284;
    static constexpr int DEFAULT_HEIGHT = 2778;

    static int Width() { return _width; }
    static int Height() { return _height; }
    // The safe area in pixels with its origin at the bottom-left of the screen.
    static Rect SafeArea() { return _safeArea; }
    // Insets as the command line gives them: left, top, right, bottom.
    static QMarginsF SafeInsets() { return _insets; }

    static void Configure(int width, int height, QMarginsF insets = {});
    static void Reset() { Configure(DEFAULT_WIDTH, DEFAULT_HEIGHT); }

private:
    static inline int _width = DEFAULT_WIDTH;
    static inline int _height = DEFAULT_HEIGHT;
    static inline QMarginsF _insets;
    static inline Rect _safeArea{0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
};

} // namespace engine
