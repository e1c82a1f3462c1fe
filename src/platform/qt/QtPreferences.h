#pragma once

#include "platform/IPreferences.h"
#include "platform/qt/PreferencesWriter.h"

#include <QString>
#include <QVariant>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

class QObject;

namespace platform {

// Preferences in an INI file. Integers and texts live in separate groups ("int", "text") so a
// value keeps its kind; keys are percent-encoded so any text works as a key. The values live in
// memory; the changes of one turn of the event loop go to a writer thread together, which
// replaces the file whole (PreferencesWriter). Quitting, the app leaving the foreground and
// Save() wait for that, at most `flushWait`. A file that cannot be parsed is moved aside as
// "<name>.corrupt-<time>" and the store starts empty.
class QtPreferences : public IPreferences {
public:
    struct Options {
        std::chrono::milliseconds flushWait{2000};
        // Tests: runs on the writer's thread before each write; false fails it.
        PreferencesWriter::Gate writeGate;
    };

    explicit QtPreferences(const std::string& iniPath);
    QtPreferences(const std::string& iniPath, Options options);
    ~QtPreferences() override;

    bool HasKey(const std::string& key) const override;
    std::optional<int> GetInt(const std::string& key) const override;
    std::optional<std::string> GetString(const std::string& key) const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void Save() override;
    std::map<std::string, std::string> All() const override;

    // Hands what is pending to the writer now (a failed write is tried again) and waits for it,
    // at most `flushWait`. True when everything set so far is in the file.
    bool Flush();
    // Writes attempted so far.
    int Writes() const;
    // Changes waiting for the end of this turn to go to the writer.
    std::size_t PendingChanges() const { return _pending.size(); }

    std::string Path() const { return _path; }
    // Where a corrupt file was moved at start, empty when none was.
    std::string MovedAsidePath() const { return _movedAside; }

private:
    bool Open();
    void Change(PreferenceChange change);
    void Handover();
    void Set(const QString& key, const QString& value, const QString& otherKind);
    std::string _path;
    Options _options;
    std::string _movedAside;
    std::map<QString, QVariant> _values;
    std::vector<PreferenceChange> _pending;
    bool _handoverQueued = false;
    std::unique_ptr<QObject> _context;
    std::unique_ptr<PreferencesWriter> _writer;
};

} // namespace platform
