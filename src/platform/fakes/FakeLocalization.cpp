/*
 * Looks terms up in the table of the current language only, with no fallback to another language.
 * SetTable decides which languages exist, and SetCurrentLanguage moves between them and tells the
 * listeners.
 */
#include "platform/fakes/FakeLocalization.h"

namespace platform {

// Indexing creates an empty table, so the starting language "en" exists before a test sets
// anything.
FakeLocalization::FakeLocalization() { _tables["en"]; }

void FakeLocalization::SetTable(const std::string& code, std::map<std::string, std::string> table) {
    // Replaces the whole table rather than merging, and raises no language event even for the
    // current language.
    _tables[code] = std::move(table);
}

void FakeLocalization::SetRightToLeft(const std::string& code, bool rtl) {
    if (rtl) _rtl.insert(code);
    else _rtl.erase(code);
}

std::string FakeLocalization::Translate(const std::string& key) const {
    auto table = _tables.find(_current);
    if (table != _tables.end()) {
        auto it = table->second.find(key);
        if (it != table->second.end()) return it->second;
    }
    missingKeys.insert(key);
    return key;
}

std::string FakeLocalization::Translate(const std::string& key, const TermParams& params) const {
    return ReplacePlaceholders(Translate(key), params);
}

bool FakeLocalization::HasTerm(const std::string& key) const {
    const auto table = _tables.find(_current);
    // Unlike Translate, this leaves missingKeys alone, so TranslatePlural can probe for a plural
    // form without recording it as missing.
    return table != _tables.end() && table->second.count(key) != 0;
}

std::vector<std::string> FakeLocalization::Languages() const {
    std::vector<std::string> codes;
    for (const auto& [code, table] : _tables) codes.push_back(code);
    return codes;
}

bool FakeLocalization::HasLanguage(const std::string& code) const { return _tables.count(code) != 0; }

std::optional<std::string> FakeLocalization::LanguageName(const std::string& code) const {
    if (!HasLanguage(code)) return std::nullopt;
    return code;
}

bool FakeLocalization::SetCurrentLanguage(const std::string& code) {
    if (!HasLanguage(code)) return false;
    // Choosing the current language again succeeds without an event or a count.
    if (code == _current) return true;
    // Set before the event, so listeners that translate already get the new language.
    _current = code;
    ++languageChanges;
    _changed.Invoke(code);
    return true;
}

} // namespace platform
