/*
 * Narrows folders and files to their owner through Qt's permission calls, reporting failure by a
 * log line and false.
 */
#include "platform/qt/OwnerOnly.h"

#include "platform/qt/PlatformLog.h"

#include <QDir>
#include <QFile>

namespace platform {

bool OwnerOnly::MakeFolder(const QString& path) {
    // mkpath also succeeds for a folder that already exists, so its mode is set again on each
    // call. Parents created here keep their default mode.
    if (!QDir().mkpath(path)) {
        qCWarning(lcDevice) << "cannot create folder" << path;
        return false;
    }
    // Also narrows a folder an older build made 0755.
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qCWarning(lcDevice) << "cannot make folder" << path << "owner-only";
        return false;
    }
    return true;
}

bool OwnerOnly::Restrict(const QString& file) {
    if (QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner)) return true;
    qCWarning(lcDevice) << "cannot make" << file << "owner-only";
    return false;
}

} // namespace platform
