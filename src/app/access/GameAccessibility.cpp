/*
 * Answers two questions about an element from one fixed table keyed by its name: which term key
 * names it for the screen reader, and whether Escape presses it. Install hands the first to the
 * engine's label provider, which translates the key at each request, and the second to the
 * keyboard navigator as its cancel filter.
 */
#include "app/access/GameAccessibility.h"

#include "engine/Engine.h"
#include "engine/access/AccessibleNames.h"
#include "platform/ILocalization.h"

#include <cstring>

namespace {

struct Label {
    const char* element;
    // Null for an entry that is listed only for Escape; LabelKeyOf then answers as for an unlisted
    // element.
    const char* key;
    bool backOrClose;
};

// By the field names the screens give these buttons.
constexpr Label LABELS[] = {
    {"btnClose", "Close", true},
    {"rectCloseButton", "Close", true},
    {"rectBtnBack", "A11Y_BACK", true},
    // Back and close by their own labels: Escape only.
    {"btnCropCancel", nullptr, true},
    {"imgUploadDim", nullptr, true},
    {"imgSelectedLanguage", "A11Y_LANGUAGE", false},
    {"rectUploadImage", "A11Y_PICTURE", false},
    {"rectSnapchat", "A11Y_SHARE_SNAPCHAT", false},
    {"rectInstagram", "A11Y_SHARE_INSTAGRAM", false},
    {"btnSound", "A11Y_SOUND", false},
    {"btnMotion", "A11Y_REDUCED_MOTION", false},
    // The PIN fields have no placeholder to name them; their value is the PIN.
    {"inputFieldGamePin", "GAME_PIN", false},
};

const Label* Find(const engine::Element* e) {
    if (!e) return nullptr;
    // The match is exact, case included, so a button renamed in its screen loses its label and its
    // Escape role without any error.
    const QByteArray name = e->Name().toLatin1();
    for (const Label& l : LABELS)
        if (name == l.element) return &l;
    return nullptr;
}

} // namespace

const char* GameAccessibility::LabelKeyOf(const engine::Element* element) {
    const Label* l = Find(element);
    return l ? l->key : nullptr;
}

bool GameAccessibility::IsBackOrClose(const engine::Element* element) {
    const Label* l = Find(element);
    return l && l->backOrClose;
}

void GameAccessibility::Install(engine::Engine& engine, platform::ILocalization* localization) {
    // The lambda keeps the bare pointer, so the localization must stay alive until Uninstall or
    // another Install replaces the provider.
    engine::AccessibleNames::SetLabelProvider([localization](const engine::Element* e) -> QString {
        const char* key = LabelKeyOf(e);
        if (!key) return {};
        // Without a localization the raw key serves as the label.
        return localization ? QString::fromStdString(localization->Translate(key)) : QString::fromLatin1(key);
    });
    engine.Input().Navigator().SetCancelFilter(&IsBackOrClose);
}

void GameAccessibility::Uninstall() { engine::AccessibleNames::SetLabelProvider(nullptr); }
