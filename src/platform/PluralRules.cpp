#include "platform/PluralRules.h"

#include <cstdlib>

namespace platform {

const char* PluralRules::Category(const std::string& code, long long count) {
    const long long n = std::llabs(count);
    // French counts 0 and 1 as one; its "many" (and Spanish, Italian and Portuguese ones) is
    // for whole millions ("de millions").
    if (code == "fr") {
        if (n <= 1) return "one";
        return n != 0 && n % 1000000 == 0 ? "many" : "other";
    }
    if (code == "es" || code == "it" || code == "pt") {
        if (n == 1) return "one";
        return n != 0 && n % 1000000 == 0 ? "many" : "other";
    }
    // da, de, en, fi, nb, nl, sv.
    return n == 1 ? "one" : "other";
}

} // namespace platform
