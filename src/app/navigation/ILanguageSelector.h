#pragma once

// The floating language control as the navigator drives it: screens ask through
// ViewManager::LanguageSelectorVisible/Interactable, and ViewManager forwards here.
class ILanguageSelector {
public:
    virtual ~ILanguageSelector() = default;
    // Shows the control and slides its button in.
    virtual void AnimatedEnable() = 0;
    // Shows or hides the whole control at once.
    virtual void LanguageSelectorVisible(bool value) = 0;
    // Whether the language button reacts to taps.
    virtual void LanguageSelectorInteractable(bool value) = 0;
};
