#pragma once

#include <QString>

namespace engine {

// Where the game's files live: a folder set by SetDir, else $WHOVOTE_ASSETS_DIR, else the
// resources compiled into the program (":/assets"). Nothing depends on the checkout or the
// working folder, so an installed or moved game finds its files.
class Assets {
public:
    static constexpr const char* EMBEDDED = ":/assets";

    static QString Dir();
    static void SetDir(const QString& dir);
    // "sprites/avatar.svg" → a path QFile reads (a file or a resource).
    static QString Path(const QString& relative);
};

} // namespace engine
