// Small value helpers of the platform interfaces, shared by the Qt services and the fakes.
#include "platform/Platform.h"
#include "platform/PluralRules.h"

#include <algorithm>
#include <cctype>

namespace platform {

// The switch has no default label, so a compiler can warn when a new enumerator lacks a case. The
// "?" is left for a value outside the enumerators, such as a cast number.
const char* ToString(HttpState state) {
    switch (state) {
    case HttpState::InProgress: return "in progress";
    case HttpState::Finished: return "finished";
    case HttpState::Error: return "error";
    case HttpState::TimedOut: return "timed out";
    case HttpState::Aborted: return "aborted";
    }
    return "?";
}

const char* ToString(ShareResult result) {
    switch (result) {
    case ShareResult::Done: return "done";
    case ShareResult::Cancelled: return "cancelled";
    case ShareResult::Failed: return "failed";
    }
    return "?";
}

const char* ToString(Permission permission) {
    switch (permission) {
    case Permission::Denied: return "denied";
    case Permission::Granted: return "granted";
    case Permission::ShouldAsk: return "should ask";
    }
    return "?";
}

const char* ToString(PushDependencyStatus status) {
    switch (status) {
    case PushDependencyStatus::Available: return "available";
    case PushDependencyStatus::UnavailableDisabled: return "unavailable (disabled)";
    case PushDependencyStatus::UnavailableMissing: return "unavailable (missing)";
    case PushDependencyStatus::UnavailableUpdating: return "unavailable (updating)";
    case PushDependencyStatus::UnavailableOther: return "unavailable (other)";
    }
    return "?";
}

// Header names match whatever their case, so "content-type" finds "Content-Type". If a name occurs
// twice, the first in stored order wins; a header with an empty value gives an empty string, not
// nullopt.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    auto same = [](std::string_view a, std::string_view b) {
        // The sizes must be compared first, because std::equal reads as many characters from b as
        // a has. The unsigned char casts matter too: std::tolower is undefined for the negative
        // values that bytes above 127 can have as plain char.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const auto& [key, value] : headers)
        if (same(key, name)) return value;
    return std::nullopt;
}

FormPart FormPart::Text(std::string name, std::string_view value) {
    FormPart part;
    part.name = std::move(name);
    part.data.assign(value.begin(), value.end());
    return part;
}

FormPart FormPart::File(std::string name, std::string fileName, std::string contentType,
                        std::vector<std::uint8_t> data) {
    FormPart part;
    part.name = std::move(name);
    part.fileName = std::move(fileName);
    part.contentType = std::move(contentType);
    part.data = std::move(data);
    return part;
}

// With "votes" and 3 in English this tries "votes.other", and uses plain "votes" if the current
// language lacks that form. The count only picks the form: a number to be shown must also be in
// params.
std::string ILocalization::TranslatePlural(const std::string& key, long long count, const TermParams& params) const {
    const std::string form = key + "." + PluralRules::Category(CurrentLanguage(), count);
    return Translate(HasTerm(form) ? form : key, params);
}

// In "Hi {[n]}!" the marks are found at 3 and 6, the name is the one character at 5, and the
// search goes on at 8. A name not in params stays in the text with its marks, and an opening mark
// without a closing one ends the search.
std::string ReplacePlaceholders(const std::string& text, const TermParams& params) {
    if (params.empty()) return text;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("{[", pos);
        if (open == std::string::npos) break;
        const size_t close = text.find("]}", open + 2);
        if (close == std::string::npos) break;
        out.append(text, pos, open - pos);
        const std::string name = text.substr(open + 2, close - open - 2);
        auto it = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
        if (it != params.end()) out += it->second;
        else out.append(text, open, close + 2 - open);
        // Continues behind the placeholder in the source text, so an inserted value that itself
        // contains "{[" is not expanded again.
        pos = close + 2;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// A service added to the struct must be added here as well, or a bundle without it still counts as
// complete.
bool Platform::IsComplete() const {
    return preferences && device && reachability && http && images && localization && sound && haptics &&
           share && permissions && picker && push && analytics && review && store && services;
}

} // namespace platform
