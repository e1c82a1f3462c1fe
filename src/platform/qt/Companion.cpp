/*
 * Resolves a companion file's path by trying places in a fixed order; only the one beside the
 * executable is checked for existence.
 */
#include "platform/qt/Companion.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifndef WHOVOTE_MODULE_DIR
#define WHOVOTE_MODULE_DIR ""
#endif

namespace platform {

std::string CompanionPath(const char* envVariable, const QString& fileName) {
    const QByteArray env = qgetenv(envVariable);
    if (!env.isEmpty()) return env.toStdString();
    const QString name = QStringLiteral("/") + fileName;
    // The executable's folder is known only through a living application object; without one this
    // place is skipped.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + name;
        if (QFileInfo::exists(beside)) return beside.toStdString();
    }
    return (QString::fromUtf8(WHOVOTE_MODULE_DIR) + name).toStdString();
}

} // namespace platform
