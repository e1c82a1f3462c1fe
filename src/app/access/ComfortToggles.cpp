/*
 * Adds two round toggles beside the language button and keeps them in step with ComfortSettings. A
 * flip goes to the settings, whose OnChanged comes back to Show, and Show sets both toggles and
 * their icons.
 */
#include "app/access/ComfortToggles.h"

#include "app/access/ComfortSettings.h"
#include "engine/components/Image.h"
#include "engine/components/Toggle.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {
constexpr double ICON_SIZE = 88;
}

// OnEnable uses both toggles unchecked, so it must not run before the two BuildToggle calls are
// done.
ComfortToggles* ComfortToggles::Attach(Element* languageButton) {
    auto* toggles = languageButton->AddComponent<ComfortToggles>();
    toggles->_sound = toggles->BuildToggle("btnSound", 0, &toggles->_soundIcon);
    toggles->_motion = toggles->BuildToggle("btnMotion", 1, &toggles->_motionIcon);
    return toggles;
}

Toggle* ComfortToggles::BuildToggle(const char* name, int slot, Image** icon) {
    // Left of the language button, in a row: the sound toggle next to it, then motion.
    Element* e = GetElement()->AddChild(QString::fromLatin1(name));
    e->SetAnchors({0, 0.5}, {0, 0.5});
    e->SetPivot({1, 0.5});
    e->SetSizeDelta({SIZE, SIZE});
    // The right edge is placed relative to the button's left edge: slot 0 at -GAP, slot 1 a
    // further SIZE + GAP to the left.
    e->SetAnchoredPosition({-GAP - slot * (SIZE + GAP), 0});
    auto* disc = e->AddComponent<Image>();
    disc->SetShape(ImageShape::Circle);
    disc->SetColor(design::surface);
    disc->SetShadow(design::Shadow());
    Element* picture = e->AddChild(QStringLiteral("imgIcon"));
    picture->SetSizeDelta({ICON_SIZE, ICON_SIZE});
    *icon = picture->AddComponent<Image>();
    (*icon)->SetColor(design::ink);
    (*icon)->SetRaycastTarget(false);
    auto* toggle = e->AddComponent<Toggle>();
    toggle->SetTargetGraphic(disc);
    toggle->SetPressedScale(design::pressedScale);
    toggle->SetDisabledAlpha(design::disabledAlpha); // off with the language button, and looking it
    return toggle;
}

void ComfortToggles::OnEnable() {
    Show();
    _subscriptions += _sound->OnValueChanged.Subscribe([](bool on) {
        // The instance is looked up at the time of the flip, not captured, so a flip without
        // settings does nothing.
        if (ComfortSettings* s = ComfortSettings::Instance) s->SetSoundOn(on);
    });
    // On means reduced motion here, not motion.
    _subscriptions += _motion->OnValueChanged.Subscribe([](bool reduced) {
        if (ComfortSettings* s = ComfortSettings::Instance) s->SetReducedMotion(reduced);
    });
    if (ComfortSettings* s = ComfortSettings::Instance) _subscriptions += s->OnChanged.Subscribe([this] { Show(); });
}

void ComfortToggles::OnDisable() { _subscriptions.Clear(); }

void ComfortToggles::SetInteractable(bool value) {
    _sound->SetInteractable(value);
    _motion->SetInteractable(value);
}

void ComfortToggles::Show() {
    const ComfortSettings* s = ComfortSettings::Instance;
    // Without settings the toggles show sound on and full motion.
    const bool soundOn = s ? s->SoundOn() : true;
    const bool reduced = s ? s->ReducedMotion() : false;
    // Setting the value silently breaks a loop: a notification would call SetSoundOn, which raises
    // OnChanged and leads back here.
    _sound->SetIsOnWithoutNotify(soundOn);
    _motion->SetIsOnWithoutNotify(reduced);
    _soundIcon->SetSprite(Sprite::Load(soundOn ? QStringLiteral("ui/icon-sound-on") : QStringLiteral("ui/icon-sound-off")));
    _motionIcon->SetSprite(
        Sprite::Load(reduced ? QStringLiteral("ui/icon-motion-reduced") : QStringLiteral("ui/icon-motion")));
}
