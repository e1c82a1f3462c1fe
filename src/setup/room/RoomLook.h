#pragma once

#include <QColor>
#include <QString>

namespace engine { class Element; }

// The shared look of the PIN screen and the lobby: the PIN field's three colour states, the
// content column both screens lay out in, and the round icon buttons of their top bars.
namespace roomlook {

// Colours of the PIN characters, the field behind them and the stripes under them.
struct PinColors {
    QColor text;
    QColor background;
    QColor stripes;
};
// Accent characters on an ink chip: accent reads on dark, never on white.
PinColors Normal();
// Accepted: ink on the positive colour.
PinColors Valid();
// Rejected: white on the error colour.
PinColors Invalid();

// The width the screens are laid out for; wider canvases (short phones scale by height) keep
// the column centred with the background running on both sides.
inline constexpr double COLUMN_WIDTH = 1284;

// A column of COLUMN_WIDTH (or the canvas width when narrower) spanning the safe area's height,
// centred under `parent`. The anchored positions of both screens are measured in it.
engine::Element* MakeColumn(engine::Element* parent, const QString& name);
// Re-fits a column to the current canvas and safe area (the screen can change between shows).
void FitColumn(engine::Element* column);

// A round translucent button with a white icon ("ui/icon-back", "ui/icon-close").
engine::Element* MakeIconButton(engine::Element* parent, const QString& name, const char* icon);
inline constexpr double ICON_BUTTON_SIZE = 136;

QColor WithAlpha(QColor color, double alpha);

// The own player's picture carries an accent ring, everyone else's a white one.
void MarkOwnAvatar(engine::Element* avatar, bool own);

} // namespace roomlook
