#include "engine/core/Assets.h"

#include <QDir>

#ifndef WHOVOTE_ASSETS_DIR
#define WHOVOTE_ASSETS_DIR "assets"
#endif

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
    return QStringLiteral(WHOVOTE_ASSETS_DIR);
}

void Assets::SetDir(const QString& dir) { Override() = dir; }

QString Assets::Path(const QString& relative) { return QDir(Dir()).filePath(relative); }

} // namespace engine
