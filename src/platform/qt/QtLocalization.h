#pragma once

#include "platform/ILocalization.h"

#include <map>
#include <set>

namespace platform {

// Tables from "<folder>/<code>.json", each a flat JSON object of term key → text, read once,
// when first needed: the start reads the one or two it shows, not all of them. A file that is
// not such an object is skipped with a log line; non-text values are skipped one by one. Right
// to left follows the language's script as QLocale knows it.
class QtLocalization : public ILocalization {
public:
    static constexpr std::size_t MAX_TABLE_BYTES = 2u * 1024 * 1024;

    explicit QtLocalization(const std::string& folder, const std::string& initialCode = "en");

    std::string Translate(const std::string& key) const override;
    std::string Translate(const std::string& key, const TermParams& params) const override;
    bool HasTerm(const std::string& key) const override;
    std::vector<std::string> Languages() const override;
    bool HasLanguage(const std::string& code) const override;
    std::optional<std::string> LanguageName(const std::string& code) const override;
    bool SetCurrentLanguage(const std::string& code) override;
    std::string CurrentLanguage() const override { return _current; }
    bool IsRightToLeft() const override { return _rtl; }
    engine::Event<std::string>& OnLanguageChanged() override { return _changed; }

private:
    // Reads the table of `code` unless it was read already; whether it is there.
    bool Ensure(const std::string& code) const;
    void LoadTable(const std::string& code, const std::string& path) const;

    mutable std::map<std::string, std::map<std::string, std::string>> _tables;
    mutable std::map<std::string, std::string> _unread; // code → file, not read yet
    std::string _current;
    bool _rtl = false;
    mutable std::set<std::pair<std::string, std::string>> _reportedMissing;
    engine::Event<std::string> _changed;
};

} // namespace platform
