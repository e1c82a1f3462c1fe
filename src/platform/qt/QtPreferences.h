#pragma once

#include "platform/IPreferences.h"

#include <memory>

class QSettings;

namespace platform {

// Preferences in an INI file. Integers and texts live in separate groups ("int", "text") so a
// value keeps its kind; keys are percent-encoded so any text works as a key. Every write is
// synced at once. A file that cannot be parsed is moved aside as "<name>.corrupt-<time>" and the
// store starts empty.
class QtPreferences : public IPreferences {
public:
    explicit QtPreferences(const std::string& iniPath);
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

    std::string Path() const { return _path; }
    // Where a corrupt file was moved at start, empty when none was.
    std::string MovedAsidePath() const { return _movedAside; }

private:
    void Open();
    void Sync();
    std::string _path;
    std::string _movedAside;
    std::unique_ptr<QSettings> _settings;
    bool _reportedWriteFailure = false;
    bool _ownerOnly = false;
};

} // namespace platform
