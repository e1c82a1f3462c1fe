#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "platform/ILocalization.h"

#include <optional>
#include <string>

namespace engine { class Text; }

// Keeps a Text showing a term key in the current language: translated when the element becomes
// visible and again the moment the language changes, so a language switch reaches every visible
// text at once. Placeholders ("{[MinPlayer]}") are filled from the params after translation.
class LocalizedText final : public engine::Component {
public:
    // The localization every LocalizedText uses unless given its own; the App binds it.
    static void SetDefaultLocalization(platform::ILocalization* localization);
    static platform::ILocalization* DefaultLocalization();

    // Adds (or reuses) the component on a Text element and shows the key at once.
    static LocalizedText* Attach(engine::Element* textElement, const std::string& key,
                                 platform::TermParams params = {}, platform::ILocalization* localization = nullptr);

    // The same for a text that counts something: the key's plural form for `count` (see
    // ILocalization::TranslatePlural).
    static LocalizedText* AttachPlural(engine::Element* textElement, const std::string& key, long long count,
                                       platform::TermParams params = {});

    void SetTerm(const std::string& key, platform::TermParams params = {});
    void SetPluralTerm(const std::string& key, long long count, platform::TermParams params = {});
    const std::string& Key() const { return _key; }
    void SetLocalization(platform::ILocalization* localization);
    // Puts the translation into the Text now.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    platform::ILocalization* Localization() const;
    void Subscribe();

    std::string _key;
    platform::TermParams _params;
    std::optional<long long> _count;
    platform::ILocalization* _localization = nullptr;
    engine::Subscription _languageChanged;
};
