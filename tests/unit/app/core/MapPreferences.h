#pragma once

#include "platform/IPreferences.h"

#include <variant>

// A store in memory, enough to test the helper's key and default rules.
class MapPreferences : public platform::IPreferences {
public:
    bool HasKey(const std::string& key) const override { return _values.count(key) != 0; }
    std::optional<int> GetInt(const std::string& key) const override {
        auto it = _values.find(key);
        if (it == _values.end() || !std::holds_alternative<int>(it->second)) return std::nullopt;
        return std::get<int>(it->second);
    }
    std::optional<std::string> GetString(const std::string& key) const override {
        auto it = _values.find(key);
        if (it == _values.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
        return std::get<std::string>(it->second);
    }
    void SetInt(const std::string& key, int value) override { _values[key] = value; }
    void SetString(const std::string& key, const std::string& value) override { _values[key] = value; }
    void DeleteKey(const std::string& key) override { _values.erase(key); }
    void DeleteAll() override { _values.clear(); }
    void Save() override { ++saves; }
    std::map<std::string, std::string> All() const override {
        std::map<std::string, std::string> all;
        for (const auto& [k, v] : _values)
            all[k] = std::holds_alternative<int>(v) ? std::to_string(std::get<int>(v)) : std::get<std::string>(v);
        return all;
    }
    int saves = 0;

private:
    std::map<std::string, std::variant<int, std::string>> _values;
};
