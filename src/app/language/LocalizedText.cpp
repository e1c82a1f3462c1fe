/*
 * Keeps a text element in step with the current language. The component stores a key, its params
 * and an optional count, and Refresh turns them into text on each change of term or localization.
 * While enabled it also listens for language changes; disabling or destroying it ends that
 * subscription. A localization set on the component wins over the shared default, which is held as
 * a plain pointer and must outlive its use.
 */
#include "app/language/LocalizedText.h"

#include "engine/components/Text.h"
#include "engine/core/Element.h"

namespace {
platform::ILocalization* g_defaultLocalization = nullptr;
} // namespace

// Existing texts are not refreshed here; they meet the new default at their next Refresh, and
// subscribe to it when next enabled.
void LocalizedText::SetDefaultLocalization(platform::ILocalization* localization) { g_defaultLocalization = localization; }
platform::ILocalization* LocalizedText::DefaultLocalization() { return g_defaultLocalization; }

LocalizedText* LocalizedText::Attach(engine::Element* textElement, const std::string& key, platform::TermParams params,
                                     platform::ILocalization* localization) {
    if (!textElement) return nullptr;
    LocalizedText* component = textElement->GetComponent<LocalizedText>();
    if (!component) component = textElement->AddComponent<LocalizedText>();
    if (localization) component->SetLocalization(localization);
    component->SetTerm(key, std::move(params));
    return component;
}

LocalizedText* LocalizedText::AttachPlural(engine::Element* textElement, const std::string& key, long long count,
                                           platform::TermParams params) {
    // The params are copied here because the plural call below needs them again. Attach briefly
    // sets the plain form, which SetPluralTerm then replaces.
    LocalizedText* component = Attach(textElement, key, params);
    if (component) component->SetPluralTerm(key, count, std::move(params));
    return component;
}

platform::ILocalization* LocalizedText::Localization() const {
    return _localization ? _localization : g_defaultLocalization;
}

void LocalizedText::SetTerm(const std::string& key, platform::TermParams params) {
    _key = key;
    _params = std::move(params);
    // Without this, a text that once showed a plural would keep its old count and Refresh would
    // choose TranslatePlural.
    _count.reset();
    Refresh();
}

void LocalizedText::SetPluralTerm(const std::string& key, long long count, platform::TermParams params) {
    _key = key;
    _params = std::move(params);
    _count = count;
    Refresh();
}

void LocalizedText::SetLocalization(platform::ILocalization* localization) {
    _localization = localization;
    // A disabled component stays unsubscribed; OnEnable subscribes it to the new localization
    // later.
    if (IsActiveAndEnabled()) Subscribe();
    Refresh();
}

void LocalizedText::Refresh() {
    engine::Text* text = GetComponent<engine::Text>();
    if (!text) return;
    platform::ILocalization* localization = Localization();
    std::string shown;
    // With no localization the key itself is shown, its placeholders filled.
    if (!localization) shown = platform::ReplacePlaceholders(_key, _params);
    else if (_count) shown = localization->TranslatePlural(_key, *_count, _params);
    else shown = localization->Translate(_key, _params);
    text->SetText(QString::fromStdString(shown));
}

void LocalizedText::Subscribe() {
    // Dropped first, so a changed localization does not leave the old one calling Refresh.
    _languageChanged.Reset();
    if (platform::ILocalization* localization = Localization())
        _languageChanged = localization->OnLanguageChanged().Subscribe([this](const std::string&) { Refresh(); });
}

void LocalizedText::OnEnable() {
    Subscribe();
    Refresh();
}

void LocalizedText::OnDisable() { _languageChanged.Reset(); }

void LocalizedText::OnDestroy() { _languageChanged.Reset(); }
