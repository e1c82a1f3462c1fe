#include "platform/qt/PreferencesWriter.h"

#include "platform/qt/OwnerOnly.h"
#include "platform/qt/PlatformLog.h"

#include <QFileInfo>
#include <QSettings>

#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>

namespace platform {

struct PreferencesWriter::Shared {
    Shared(QString p, bool owner, Gate g) : path(std::move(p)), gate(std::move(g)), ownerOnly(owner) {}
    const QString path;
    const Gate gate;

    std::mutex mutex;
    std::condition_variable wake; // the writer: something to do, or stop
    std::condition_variable done; // the waiters: a write finished, or the writer ended
    std::vector<PreferenceChange> queue;
    bool requested = false;
    bool stop = false;
    bool ended = false;
    std::uint64_t submitted = 0;
    std::uint64_t written = 0;
    bool failing = false;
    int writes = 0;

    // The writer's thread alone.
    bool ownerOnly;
    bool reported = false;
    // Every change since the last write that succeeded, in order.
    std::vector<PreferenceChange> unwritten;
};

PreferencesWriter::PreferencesWriter(QString path, bool ownerOnly, Gate gate)
    : _shared(std::make_shared<Shared>(std::move(path), ownerOnly, std::move(gate))), _thread(&Run, _shared) {}

PreferencesWriter::~PreferencesWriter() {
    std::unique_lock lock(_shared->mutex);
    _shared->stop = true;
    _shared->wake.notify_all();
    if (_shared->done.wait_for(lock, _shutdownWait, [&] { return _shared->ended; })) {
        lock.unlock();
        _thread.join();
        return;
    }
    lock.unlock();
    // It holds its own share of the state; the rename it is about to make is still whole.
    qCWarning(lcPrefs) << "the preferences writer for" << _shared->path
                       << "is still busy; it finishes on its own and the file keeps its last whole version until then";
    _thread.detach();
}

void PreferencesWriter::Submit(std::vector<PreferenceChange> changes) {
    {
        std::lock_guard lock(_shared->mutex);
        _shared->queue.insert(_shared->queue.end(), std::make_move_iterator(changes.begin()),
                              std::make_move_iterator(changes.end()));
        _shared->requested = true;
        ++_shared->submitted;
    }
    _shared->wake.notify_one();
}

bool PreferencesWriter::WaitWritten(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_shared->mutex);
    const std::uint64_t target = _shared->submitted;
    const bool caughtUp = _shared->done.wait_for(lock, timeout, [&] { return _shared->written >= target; });
    return caughtUp && !_shared->failing;
}

bool PreferencesWriter::Failing() const {
    std::lock_guard lock(_shared->mutex);
    return _shared->failing;
}

int PreferencesWriter::Writes() const {
    std::lock_guard lock(_shared->mutex);
    return _shared->writes;
}

void PreferencesWriter::Run(std::shared_ptr<Shared> shared) {
    for (;;) {
        std::vector<PreferenceChange> batch;
        std::uint64_t upTo = 0;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stop || shared->requested; });
            if (!shared->requested) break;
            batch.swap(shared->queue);
            shared->requested = false;
            upTo = shared->submitted;
        }
        shared->unwritten.insert(shared->unwritten.end(), std::make_move_iterator(batch.begin()),
                                 std::make_move_iterator(batch.end()));
        const bool ok = Write(*shared, shared->unwritten);
        if (ok) shared->unwritten.clear();
        {
            std::lock_guard lock(shared->mutex);
            shared->written = upTo;
            shared->failing = !ok;
            ++shared->writes;
        }
        shared->done.notify_all();
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->done.notify_all();
}

bool PreferencesWriter::Write(Shared& shared, const std::vector<PreferenceChange>& changes) {
    bool ok = !shared.gate || shared.gate();
    if (ok) {
        // A settings object of its own for every write: its status then tells about this write
        // alone, and the changes of a failed one are applied again from our own list.
        QSettings settings(shared.path, QSettings::IniFormat);
        for (const PreferenceChange& change : changes) {
            switch (change.kind) {
            case PreferenceChange::Kind::Set: settings.setValue(change.key, change.value); break;
            case PreferenceChange::Kind::Remove: settings.remove(change.key); break;
            case PreferenceChange::Kind::Clear: settings.clear(); break;
            }
        }
        settings.sync();
        // Only an access error is a failed write; a format error is what the read found.
        ok = settings.status() != QSettings::AccessError;
    }
    if (!ok) {
        if (!shared.reported)
            qCWarning(lcPrefs) << "could not write the preferences to" << shared.path
                               << "- the values are kept in memory and written with the next change";
        shared.reported = true;
        return false;
    }
    if (lcPrefs().isDebugEnabled()) {
        QStringList keys; // names only: a value may be a secret
        for (const PreferenceChange& change : changes)
            if (change.kind == PreferenceChange::Kind::Set) keys << change.key;
        qCDebug(lcPrefs) << "wrote" << changes.size() << "changes to" << shared.path << "setting" << keys;
    }
    if (shared.reported) qCInfo(lcPrefs) << "the preferences are written to" << shared.path << "again";
    shared.reported = false;
    // Once narrowed, every later rewrite keeps the mode.
    if (!shared.ownerOnly && QFileInfo::exists(shared.path)) shared.ownerOnly = OwnerOnly::Restrict(shared.path);
    return true;
}

} // namespace platform
