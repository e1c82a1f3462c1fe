#pragma once

#include "platform/ILocalization.h"

#include <map>
#include <set>

namespace platform {

// Tables in memory. Missing keys come back as the key, as on the real service, and are
// collected in missingKeys. With no table at all, every key is itself.
class FakeLocalization : public ILocalization {
public:
    FakeLocalization();

    void SetTable(const std::string& code, std::map<std::string, std::string> table);
    void SetRightToLeft(const std::string& code, bool rtl);

    std::string Translate(const std::string& key) const override;
    std::string Translate(const std::string& key, const TermParams& params) const override;
    bool HasTerm(const std::string& key) const override;
    std::vector<std::string> Languages() const override;
    bool HasLanguage(const std::string& code) const override;
    std::optional<std::string> LanguageName(const std::string& code) const override;
    bool SetCurrentLanguage(const std::string& code) override;
    std::string CurrentLanguage() const override { return _current; }
    bool IsRightToLeft() const override { return _rtl.count(_current) != 0; }
    engine::Event<std::string>& OnLanguageChanged() override { return _changed; }

    mutable std::set<std::string> missingKeys;
    int languageChanges = 0;

private:
    std::map<std::string, std::map<std::string, std::string>> _tables;
    std::set<std::string> _rtl;
    std::string _current = "en";
    engine::Event<std::string> _changed;
};

} // namespace platform
