#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <future>
#include <vector>

namespace platform {

// Writes a few small files on a thread of its own, each replaced whole (written beside it,
// synced, renamed: a crash leaves the old file or none, never a torn one) and made owner-only,
// so whoever makes them need not wait for the disk. Wait() before anything relies on them being
// on disk; the destructor waits too. A file that cannot be written is logged by path (never by
// content: the files may hold secrets).
class KeptFiles {
public:
    struct File {
        QString path;
        QByteArray content;
    };
    // Runs on the writer's thread after a file's content is written and before it replaces the
    // old one; false fails that file. Tests stand in a full disk or a crash with it.
    using Gate = std::function<bool(const QString& path)>;

    explicit KeptFiles(std::vector<File> files, Gate gate = {});
    ~KeptFiles();
    KeptFiles(const KeptFiles&) = delete;
    KeptFiles& operator=(const KeptFiles&) = delete;

    // Waits until every file was written or failed. Whether each was kept, in the order given.
    const std::vector<bool>& Wait() const;

private:
    static std::vector<bool> WriteAll(const std::vector<File>& files, const Gate& gate);

    std::shared_future<std::vector<bool>> _pending;
};

} // namespace platform
