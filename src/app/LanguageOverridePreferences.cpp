#include "app/LanguageOverridePreferences.h"

bool LanguageOverridePreferences::HasKey(const std::string& key) const {
    return Overrides(key) || _store.HasKey(key);
}

std::optional<int> LanguageOverridePreferences::GetInt(const std::string& key) const {
    // The language is a text; as an integer it reads as missing, like a text key does.
    if (Overrides(key)) return std::nullopt;
    return _store.GetInt(key);
}

std::optional<std::string> LanguageOverridePreferences::GetString(const std::string& key) const {
    if (Overrides(key)) return _language;
    return _store.GetString(key);
}

void LanguageOverridePreferences::SetInt(const std::string& key, int value) {
    if (key == _key) _active = false;
    _store.SetInt(key, value);
}

void LanguageOverridePreferences::SetString(const std::string& key, const std::string& value) {
    // The player chose a language: from now on it is the stored one.
    if (key == _key) _active = false;
    _store.SetString(key, value);
}

std::map<std::string, std::string> LanguageOverridePreferences::All() const {
    auto all = _store.All();
    if (_active) all[_key] = _language;
    return all;
}
