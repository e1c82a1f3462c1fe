#pragma once

#include <QFont>
#include <QStringList>

#include <thread>

namespace engine {

enum class FontRole {
    Display, // titles, buttons, PIN: the rounded face
    Body,    // everything else
};

// The game's faces, found by family name in the system's fonts (fontconfig; the Debian font
// packages fonts-quicksand, fonts-comfortaa, fonts-noto-core, fonts-noto-color-emoji). Every
// font gets a family list that ends with the colour emoji face: with a text face alone Qt's
// fallback draws emoji as monochrome glyphs.
class Fonts {
public:
    // Looks the game's families up once (logging the missing ones); answers how many are
    // installed. Safe to call again.
    static int RegisterAll();
    // Reads the system's font list (fontconfig: its configuration and every installed face, some
    // milliseconds) on a thread of its own, so it overlaps the app's start; the font database is
    // thread-safe, and whatever needs it on this thread waits for it. Join before the end.
    static std::thread LoadInBackground();
    static QStringList Families(FontRole role);
    // A font of `pixelSize` canvas units.
    static QFont Get(FontRole role, double pixelSize, bool bold);
    // Whether the display face itself (not a fallback) is available.
    static bool HasDisplayFace();

    // The colour emoji face draws its family sequences (people joined by zero-width joiners,
    // and U+1F46A) as grey pictograms; this shows the same people side by side in colour
    // instead: the joiners between family members become non-joiners (same length, so indices
    // into the text hold). With `sameLength` false, U+1F46A also becomes man, woman and girl.
    static QString WithColourFamilies(const QString& text, bool sameLength);
};

} // namespace engine
