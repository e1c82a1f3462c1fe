#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

// One change to the preferences file, in QSettings' terms (full keys such as "text/NAME").
struct PreferenceChange {
    enum class Kind { Set, Remove, Clear };
    Kind kind = Kind::Set;
    QString key;
    QString value;
};

// Writes the preferences file on a thread of its own, so whoever hands changes in never waits
// for the disk. Each write applies the changes in order through QSettings, which keeps the INI
// format, takes the file's lock and merges with what another process wrote meanwhile, and
// replaces the file whole (written beside it, synced, renamed): a crash leaves the old file or
// the new one. Changes handed in while a write runs go out together in the next write. A failed
// write is logged and its changes go out again with the next write.
class PreferencesWriter {
public:
    // Runs on the writer's thread before each write; false fails that write. Tests stand in a
    // full disk or a writer that hangs with it.
    using Gate = std::function<bool()>;

    PreferencesWriter(QString path, bool ownerOnly, Gate gate = {});
    // Waits up to `wait` for what was handed in. A writer still busy then is left to finish on
    // its own (the file keeps its last whole version until it does).
    ~PreferencesWriter();
    PreferencesWriter(const PreferencesWriter&) = delete;
    PreferencesWriter& operator=(const PreferencesWriter&) = delete;

    // An empty list asks for a write anyway (a retry of what failed).
    void Submit(std::vector<PreferenceChange> changes);
    // Waits until everything handed in so far was written, at most `timeout`. True when it was
    // and the last write succeeded.
    bool WaitWritten(std::chrono::milliseconds timeout);
    // The last write failed; its changes wait for the next one.
    bool Failing() const;
    // Writes attempted so far.
    int Writes() const;

    void SetShutdownWait(std::chrono::milliseconds wait) { _shutdownWait = wait; }

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);
    static bool Write(Shared& shared, const std::vector<PreferenceChange>& changes);

    std::shared_ptr<Shared> _shared;
    std::thread _thread;
    std::chrono::milliseconds _shutdownWait{2000};
};

} // namespace platform
