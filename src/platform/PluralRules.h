#pragma once

#include <string>

namespace platform {

// The plural category (CLDR names: "one", "many", "other") of a whole number in a language,
// for the languages the game speaks; unknown languages use the English rule.
class PluralRules {
public:
    static const char* Category(const std::string& languageCode, long long count);
};

} // namespace platform
