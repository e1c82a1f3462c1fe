/*
 * Works out, stores and restores the window's rectangle. Apply loads the saved one, picks a screen
 * for it and lets Fit turn both into the final geometry; Save writes the four numbers that Load
 * reads back. An empty file name means nothing is kept: Load answers nothing and Save does
 * nothing.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QSettings>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {
constexpr int MAX_SIDE = 100000; // no window is wider than this; a bigger value is garbage
}

QRect WindowPlacement::Fit(const QRect& available, const QMargins& frame, double aspect,
                           const std::optional<QRect>& saved) {
    const QRect space = available.marginsRemoved(frame);
    // Nothing sensible can be computed without room or a positive aspect; written this way, the
    // test also catches NaN.
    if (space.width() <= 0 || space.height() <= 0 || !(aspect > 0)) return available;
    // The largest phone-shaped window that fits.
    int h = space.height();
    int w = int(std::lround(h * aspect));
    // Full height comes first, and width decides only when it is the tighter side. In a space of
    // 400 x 992 with aspect 0.5, a width of 496 is too much, so the result is 400 x 800.
    if (w > space.width()) {
        w = space.width();
        h = int(std::lround(w / aspect));
    }
    QSize size(w, h);
    QPoint topLeft(space.left() + (space.width() - w) / 2, space.top() + (space.height() - h) / 2);
    // The size is capped before the place, so the clamp ranges cannot turn upside down.
    // QRect::right() is left + width - 1, hence the + 1: in a space from 8 with width 1904, a
    // window 496 wide saved at 1800 moves to 1416.
    if (saved && saved->width() > 0 && saved->height() > 0) {
        // The player's size, no bigger than the screen allows now.
        size = QSize(std::min(saved->width(), space.width()), std::min(saved->height(), space.height()));
        // MIN_HEIGHT yields to a space that is lower still.
        size.setHeight(std::max(size.height(), std::min(MIN_HEIGHT, space.height())));
        // The player's place, moved just far enough to lie wholly on the screen.
        topLeft = QPoint(std::clamp(saved->left(), space.left(), space.right() + 1 - size.width()),
                         std::clamp(saved->top(), space.top(), space.bottom() + 1 - size.height()));
    }
    return QRect(topLeft, size);
}

std::optional<QRect> WindowPlacement::Load(const QString& file) {
    if (file.isEmpty()) return std::nullopt;
    QSettings ini(file, QSettings::IniFormat);
    bool ok[4] = {};
    const int x = ini.value(QStringLiteral("window/x")).toInt(&ok[0]);
    const int y = ini.value(QStringLiteral("window/y")).toInt(&ok[1]);
    const int w = ini.value(QStringLiteral("window/width")).toInt(&ok[2]);
    const int h = ini.value(QStringLiteral("window/height")).toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) return std::nullopt;
    // Negative positions are valid, since a screen may lie left of or above the primary one.
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE || std::abs(x) > MAX_SIDE || std::abs(y) > MAX_SIDE)
        return std::nullopt;
    return QRect(x, y, w, h);
}

void WindowPlacement::Save(const QString& file, const QRect& geometry) {
    if (file.isEmpty() || geometry.width() <= 0 || geometry.height() <= 0) return;
    {
        // The inner scope ends the QSettings object, which writes the file, before the permissions
        // are set on it.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue(QStringLiteral("window/x"), geometry.x());
        ini.setValue(QStringLiteral("window/y"), geometry.y());
        ini.setValue(QStringLiteral("window/width"), geometry.width());
        ini.setValue(QStringLiteral("window/height"), geometry.height());
    }
    // Like every file in a profile: the player's alone.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void WindowPlacement::Apply(QWindow& window, double aspect, const QString& file) {
    const std::optional<QRect> saved = Load(file);
    // screenAt answers null when no screen covers the saved centre, as after a monitor was
    // unplugged; the primary screen then takes over and Fit pulls the rectangle onto it.
    QScreen* screen = saved ? QGuiApplication::screenAt(saved->center()) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    window.setScreen(screen);
    window.setGeometry(Fit(screen->availableGeometry(), ASSUMED_FRAME, aspect, saved));
}
