#pragma once

#include "platform/IPreferences.h"

#include <variant>

namespace platform {

// Preferences in memory, typed like the real store (an int is not a text and back).
class FakePreferences : public IPreferences {
public:
    bool HasKey(const std::string& key) const override;
    std::optional<int> GetInt(const std::string& key) const override;
    std::optional<std::string> GetString(const std::string& key) const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    void Save() override { ++saves; }
    std::map<std::string, std::string> All() const override;

    int saves = 0;  // Save() calls
    int writes = 0; // Set/Delete calls

private:
    std::map<std::string, std::variant<int, std::string>> _values;
};

} // namespace platform
