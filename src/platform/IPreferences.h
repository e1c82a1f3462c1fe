#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

// The device's persistent key-value store: integers and texts under text keys.
// A value set is read back at once. Storage follows soon after without the caller waiting for it
// (the sets of one moment are written together), and whole: a crash loses at most what was set
// in its last moments, never the values stored before. Save() waits until storage has caught up.
class IPreferences {
public:
    virtual ~IPreferences() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    // Empty when the key is missing or holds the other kind of value.
    virtual std::optional<int> GetInt(const std::string& key) const = 0;
    virtual std::optional<std::string> GetString(const std::string& key) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Waits until everything set so far is in storage (within a bound: the caller may be the UI
    // thread).
    virtual void Save() = 0;
    // Every stored key with its value as text (integers in decimal), for diagnostics.
    virtual std::map<std::string, std::string> All() const = 0;
};

} // namespace platform
