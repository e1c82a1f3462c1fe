#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

// The device's persistent key-value store: integers and texts under text keys.
// Writes go through to storage at once, so a crash never loses what was set.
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
    // Forces everything written so far to storage.
    virtual void Save() = 0;
    // Every stored key with its value as text (integers in decimal), for diagnostics.
    virtual std::map<std::string, std::string> All() const = 0;
};

} // namespace platform
