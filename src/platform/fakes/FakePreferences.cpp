/*
 * Keeps preferences in one map whose values hold either an int or a string, so a test reads back
 * the type it stored. Setters and deletes act on the map at once and bump a counter; reads change
 * nothing.
 */
#include "platform/fakes/FakePreferences.h"

namespace platform {

bool FakePreferences::HasKey(const std::string& key) const { return _values.count(key) != 0; }

std::optional<int> FakePreferences::GetInt(const std::string& key) const {
    auto it = _values.find(key);
    // A value of the other type reads as absent although HasKey says true: after SetString("n",
    // "5"), GetInt("n") is nullopt.
    if (it == _values.end() || !std::holds_alternative<int>(it->second)) return std::nullopt;
    return std::get<int>(it->second);
}

std::optional<std::string> FakePreferences::GetString(const std::string& key) const {
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
    return std::get<std::string>(it->second);
}

void FakePreferences::SetInt(const std::string& key, int value) { _values[key] = value; ++writes; }
void FakePreferences::SetString(const std::string& key, const std::string& value) { _values[key] = value; ++writes; }
// Counts even when the key was absent.
void FakePreferences::DeleteKey(const std::string& key) { _values.erase(key); ++writes; }
void FakePreferences::DeleteAll() { _values.clear(); ++writes; }

std::map<std::string, std::string> FakePreferences::All() const {
    std::map<std::string, std::string> all;
    for (const auto& [k, v] : _values)
        all[k] = std::holds_alternative<int>(v) ? std::to_string(std::get<int>(v)) : std::get<std::string>(v);
    return all;
}

} // namespace platform
