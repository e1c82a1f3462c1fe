#pragma once

#include <QFont>
#include <QStringList>

namespace engine {

enum class FontRole {
    Display, // titles, buttons, PIN: the rounded face
    Body,    // everything else
};

// The game's faces, registered from the Debian font packages at start. Every font gets a
// family list that ends with the colour emoji face: with a text face alone Qt's fallback draws
// emoji as monochrome glyphs.
class Fonts {
public:
    // Registers the font files it finds; answers how many. Safe to call again.
    static int RegisterAll();
    static QStringList Families(FontRole role);
    // A font of `pixelSize` canvas units.
    static QFont Get(FontRole role, double pixelSize, bool bold);
    // Whether the display face itself (not a fallback) is available.
    static bool HasDisplayFace();
};

} // namespace engine
