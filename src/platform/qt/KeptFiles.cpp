/*
 * Starts one asynchronous task on construction that writes the files in order and yields a bool
 * for each; Wait and the destructor block on that one result.
 */
#include "platform/qt/KeptFiles.h"

#include "platform/qt/PlatformLog.h"

#include <QSaveFile>

namespace platform {

KeptFiles::KeptFiles(std::vector<File> files, Gate gate)
    : _pending(std::async(std::launch::async, [files = std::move(files), gate = std::move(gate)] {
          return WriteAll(files, gate);
      })) {}

KeptFiles::~KeptFiles() { Wait(); }

// A shared_future can be read repeatedly, so the destructor may wait again after the owner did.
// The reference is valid only while the shared result lives.
const std::vector<bool>& KeptFiles::Wait() const { return _pending.get(); }

std::vector<bool> KeptFiles::WriteAll(const std::vector<File>& files, const Gate& gate) {
    std::vector<bool> kept;
    kept.reserve(files.size());
    for (const File& file : files) {
        QSaveFile out(file.path);
        // Owner-only before the rename, so the file is never readable by others under its name.
        const bool ok = out.open(QIODevice::WriteOnly) && out.write(file.content) == file.content.size() &&
                        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                        (!gate || gate(file.path)) && out.commit();
        if (!ok) {
            // Drops the unfinished temporary file; the loop then goes on, so one failure does not
            // stop the rest.
            out.cancelWriting();
            qCWarning(lcDevice) << "cannot write" << file.path;
        }
        kept.push_back(ok);
    }
    return kept;
}

} // namespace platform
