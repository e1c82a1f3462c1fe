#pragma once

#include "engine/components/Image.h"
#include "engine/core/Vector2.h"
#include "engine/render/Fonts.h"

#include <QColor>

// The one place for the game's look. Screens use these tokens, never literal colours or sizes.
// Sizes are canvas units (virtual pixels at 1284 × 2778).
namespace design {

// ---- Colour --------------------------------------------------------------------------------
inline const QColor bgTop{0x2A, 0x1B, 0x5C};
inline const QColor bgBottom{0x5B, 0x2A, 0x86};
inline const QColor surface{255, 255, 255, 245}; // 96 %
// Popups are opaque: the texts of the screen behind must not read through them.
inline const QColor popupSurface{255, 255, 255};
inline const QColor ink{0x1E, 0x15, 0x37};
inline const QColor inkOnDark{0xFF, 0xFF, 0xFF};
inline const QColor inkMuted{0x6E, 0x68, 0x90};
inline const QColor primary{0xFF, 0x5A, 0x7A};
inline const QColor secondary{0x2E, 0xC4, 0xB6};
inline const QColor accent{0xFF, 0xC9, 0x3C};
inline const QColor silver{0xC9, 0xD3, 0xE0};
inline const QColor bronze{0xE3, 0xA0, 0x6B};
inline const QColor danger{0xFF, 0x4D, 0x4D};
// Result bars and battle sides, in roster order.
inline const QColor bars[6] = {{0xFF, 0x5A, 0x7A}, {0x2E, 0xC4, 0xB6}, {0xFF, 0xC9, 0x3C},
                               {0x7B, 0x61, 0xFF}, {0x4D, 0xA3, 0xFF}, {0xFF, 0x8A, 0x3D}};
inline QColor Bar(int index) { return bars[((index % 6) + 6) % 6]; }
// Translucent white over the background (inactive pills, placeholders on dark).
inline const QColor veil{255, 255, 255, 38};

// ---- Type ----------------------------------------------------------------------------------
namespace type {
inline constexpr double title = 96;
inline constexpr double question = 72;
inline constexpr double questionMin = 52;
inline constexpr double button = 60;
inline constexpr double body = 48;
inline constexpr double caption = 38;
inline constexpr double pin = 120;
inline constexpr double lineHeight = 1.2;
} // namespace type

// ---- Shapes and spacing --------------------------------------------------------------------
inline constexpr double unit = 8;
inline constexpr double margin = 64; // plus the safe area
namespace radius {
inline constexpr double button = 44;
inline constexpr double card = 56;
inline constexpr double popup = 64;
inline constexpr double input = 36;
} // namespace radius
inline constexpr double buttonHeight = 168;
inline constexpr double avatarRing = 10;
// The own avatar's ring is thicker as well as accent-coloured: found by its shape, not only its colour.
inline constexpr double avatarRingOwn = 18;
inline constexpr double pressedScale = 0.96;
inline constexpr double disabledAlpha = 0.4;

// Cards and popups only.
inline engine::ShadowStyle Shadow() { return engine::ShadowStyle{{0, -12}, 32, QColor(0, 0, 0, 64)}; }

// ---- Motion (where a screen's own table gives none) ----------------------------------------
namespace motion {
inline constexpr double pop = 0.35;   // out-back
inline constexpr double slide = 0.25; // out-quad
inline constexpr double fade = 0.2;
} // namespace motion

// ---- Styles ----------------------------------------------------------------------------------
struct ButtonStyle {
    QColor fill;
    QColor label;
    double height = buttonHeight;
    double fontSize = type::button;
};
inline ButtonStyle PrimaryButton() { return {primary, inkOnDark}; }
inline ButtonStyle SecondaryButton() { return {secondary, ink}; }
inline ButtonStyle AccentButton() { return {accent, ink}; }
inline ButtonStyle DangerButton() { return {danger, inkOnDark}; }
inline ButtonStyle GhostButton() { return {veil, inkOnDark}; }

struct CardStyle {
    QColor fill = surface;
    double radius = radius::card;
    bool shadow = true;
};
inline CardStyle Card() { return {}; }
inline CardStyle Popup() { return {popupSurface, radius::popup, true}; }

struct PillStyle {
    QColor fill = surface;
    QColor label = ink;
    double height = 120;
    double fontSize = type::body;
};
inline PillStyle Pill() { return {}; }

} // namespace design
