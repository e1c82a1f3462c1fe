/*
 * Resolves asset paths against a base folder that is looked up on every call, so a later SetDir
 * affects the paths asked for after it.
 */
#include "engine/core/Assets.h"

#include <QDir>

namespace engine {

namespace {
QString& Override() {
    static QString dir;
    return dir;
}
} // namespace

QString Assets::Dir() {
    if (!Override().isEmpty()) return Override();
    const QString env = qEnvironmentVariable("WHOVOTE_ASSETS_DIR");
    if (!env.isEmpty()) return env;
    return QString::fromLatin1(EMBEDDED);
}

// An empty dir removes the override.
void Assets::SetDir(const QString& dir) { Override() = dir; }

QString Assets::Path(const QString& relative) { return QDir(Dir()).filePath(relative); }

} // namespace engine
