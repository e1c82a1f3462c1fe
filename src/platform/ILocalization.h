#pragma once

#include "engine/core/Event.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using TermParams = std::vector<std::pair<std::string, std::string>>;

// Replaces each "{[Name]}" in text by the value given for Name, in one pass (a value that
// itself holds a placeholder is not expanded again).
std::string ReplacePlaceholders(const std::string& text, const TermParams& params);

// Term keys to texts of the current language. One table per language code. A key the current
// table lacks is shown as the key itself (and logged once).
class ILocalization {
public:
    virtual ~ILocalization() = default;

    virtual std::string Translate(const std::string& key) const = 0;
    // Translates, then replaces each "{[Name]}" by the value given for Name; placeholders
    // without a value stay as they are.
    virtual std::string Translate(const std::string& key, const TermParams& params) const = 0;
    // Whether the current language's table holds the key.
    virtual bool HasTerm(const std::string& key) const = 0;
    // The plural form of a key for `count` in the current language: the table's
    // "<key>.<category>" ("MIN_PLAYERS.one") when it holds one, else the key itself (the form
    // for "other"); placeholders are then filled as Translate does.
    std::string TranslatePlural(const std::string& key, long long count, const TermParams& params = {}) const;

    // The language codes with a table ("en", "nb", ...).
    virtual std::vector<std::string> Languages() const = 0;
    virtual bool HasLanguage(const std::string& code) const = 0;
    // The English name of a language code ("nb" → "Norwegian Bokmål"), nullopt when unknown.
    virtual std::optional<std::string> LanguageName(const std::string& code) const = 0;
    // False (and nothing changes) when there is no table for the code.
    virtual bool SetCurrentLanguage(const std::string& code) = 0;
    virtual std::string CurrentLanguage() const = 0;
    // Whether the current language is written right to left.
    virtual bool IsRightToLeft() const = 0;

    // Fires with the new code after the current language changed.
    virtual engine::Event<std::string>& OnLanguageChanged() = 0;
};

} // namespace platform
