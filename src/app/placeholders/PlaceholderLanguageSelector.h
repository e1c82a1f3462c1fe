#pragma once

#include "app/navigation/ILanguageSelector.h"
#include "engine/core/Behaviour.h"

namespace engine { class Element; }

// The floating language button until the real control arrives: the flag of the app language
// at the top right, with the control's slide-in. It opens nothing yet.
class PlaceholderLanguageSelector : public engine::Behaviour, public ILanguageSelector {
public:
    // Seconds and end x of the button's slide-in (out-elastic).
    static constexpr double SLIDE_SECONDS = 0.5;
    static constexpr double BUTTON_X = -42;

    static PlaceholderLanguageSelector* Create(engine::Element* canvas);

    void AnimatedEnable() override;
    void LanguageSelectorVisible(bool value) override;
    void LanguageSelectorInteractable(bool value) override;

    bool IsVisible() const;
    bool IsInteractable() const;
    engine::Element* PopupButton() const { return rectPopupButton; }
    int AnimatedEnableCount() const { return _animatedEnables; }

protected:
    void OnEnable() override;

private:
    void Build();
    void ShowFlag();

    engine::Element* rectPopupButton = nullptr;
    engine::Element* imgSelectedLanguage = nullptr;
    int _animatedEnables = 0;
};
