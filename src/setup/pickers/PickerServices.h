#pragma once

#include <functional>

namespace platform { class ILocalization; }
class INavigation;

// What the onboarding pickers use of the app frame. Left empty: the running game's own
// (ViewManager's language selector and navigation), looked up when needed.
struct PickerServices {
    // The language selector's visibility (value, animate).
    std::function<void(bool value, bool animate)> languageSelectorVisible;
    INavigation* navigation = nullptr;
    platform::ILocalization* localization = nullptr;

    void LanguageSelectorVisible(bool value, bool animate) const;
    INavigation* Navigation() const;
};
