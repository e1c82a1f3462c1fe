#pragma once

#include <string>

namespace platform { class ILocalization; }

// A language's name in its own words: the LANGUAGE_NAME text of that language's own table
// (assets/translations/<code>.json), whatever the current language is. Without that table: the
// localization's English name for the code, else the code itself.
class LanguageNames {
public:
    static constexpr std::size_t MAX_TABLE_BYTES = 2u * 1024 * 1024;

    static std::string NativeName(const std::string& code, const platform::ILocalization* fallback = nullptr);
};
