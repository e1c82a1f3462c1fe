#pragma once

#include "platform/IPreferences.h"

#include <string>

// The preferences as the game sees them while `--lang` is in force: the app language reads as
// the given code, without writing it, until the player picks a language (which is stored as
// usual and ends the override). Every other key goes straight to the real store.
class LanguageOverridePreferences : public platform::IPreferences {
public:
    LanguageOverridePreferences(platform::IPreferences& store, std::string languageKey, std::string language)
        : _store(store), _key(std::move(languageKey)), _language(std::move(language)) {}

    bool IsOverriding() const { return _active; }

    bool HasKey(const std::string& key) const override;
    std::optional<int> GetInt(const std::string& key) const override;
    std::optional<std::string> GetString(const std::string& key) const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override { _store.DeleteKey(key); }
    void DeleteAll() override { _store.DeleteAll(); }
    void Save() override { _store.Save(); }
    std::map<std::string, std::string> All() const override;

private:
    bool Overrides(const std::string& key) const { return _active && key == _key; }

    platform::IPreferences& _store;
    std::string _key;
    std::string _language;
    bool _active = true;
};
