#pragma once

#include <QString>

namespace engine {

// Where the game's files live: $WHOVOTE_ASSETS_DIR when set, else the source tree's assets/.
class Assets {
public:
    static QString Dir();
    static void SetDir(const QString& dir);
    // "sprites/avatar.svg" → absolute path.
    static QString Path(const QString& relative);
};

} // namespace engine
