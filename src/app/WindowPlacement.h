#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <optional>

class QWindow;

// Where the desktop window opens and how big: at the phone's aspect, as large as the screen's
// available area less the window frame allows, or where the player last left it (per profile,
// in window.ini), pulled back onto the screen when that screen is gone or smaller now.
class WindowPlacement {
public:
    // The frame assumed before the window manager has drawn one (a title bar and thin sides).
    static constexpr QMargins ASSUMED_FRAME{8, 40, 8, 8};
    static constexpr int MIN_HEIGHT = 320;

    // The client rectangle for a window of `aspect` (width / height) on a screen whose
    // available geometry is `available`, with a frame of `frame` around it. `saved` is the
    // rectangle the player left it at, if any.
    static QRect Fit(const QRect& available, const QMargins& frame, double aspect, const std::optional<QRect>& saved);

    // The rectangle stored in `file`, if it holds a usable one.
    static std::optional<QRect> Load(const QString& file);
    static void Save(const QString& file, const QRect& geometry);

    // Places `window` (not shown yet) on the screen of its saved place, or the primary one.
    static void Apply(QWindow& window, double aspect, const QString& file);
};
