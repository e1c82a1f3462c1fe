#pragma once

#include "app/navigation/ILanguageSelector.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "engine/render/Sprite.h"

#include <string>
#include <vector>

namespace engine {
class Element;
class Image;
class Toggle;
} // namespace engine
namespace platform {
class IDevice;
class ILocalization;
class IPush;
} // namespace platform
class ComfortToggles;
class IPopups;

// The language control that floats above the screens: a round button with the current
// language's flag, and a popup with one toggle per offered language and a Done button. A toggle
// switches the app's language at once (every visible text, the stored preference, the flag);
// Done tells the server the device's new language by repeating the device registration, then
// closes the popup. A refused registration puts back the language to return to.
class LanguageSelectorPopupView : public engine::Behaviour, public ILanguageSelector {
public:
    static constexpr const char* TAG = "[LanguageSelector] ";
    // The button's slide-in: from half the screen width (integer halving) to this x, out-elastic.
    static constexpr double BUTTON_X = -42;
    static constexpr double BUTTON_SLIDE_SECONDS = 0.5;
    // The popup moves between (0, 0) and (0, 2778), the canvas height, with the default ease.
    static constexpr double POPUP_SLIDE_SECONDS = 0.5;
    static constexpr double POPUP_CLOSED_Y = 2778;
    static constexpr double TOGGLE_ON_ALPHA = 1.0;
    static constexpr double TOGGLE_OFF_ALPHA = 0.64;

    // The offered languages, in the order of the toggles.
    static const std::vector<std::string>& OfferedLanguages();

    static inline LanguageSelectorPopupView* Instance = nullptr;

    struct Services {
        platform::ILocalization* localization = nullptr;
        platform::IDevice* device = nullptr;
        platform::IPush* push = nullptr;
        IPopups* popups = nullptr; // the loader
    };

    // Builds the control under `canvas` in a root named "LanguageSelectorPopupView", hidden.
    static LanguageSelectorPopupView* Create(engine::Element* canvas);
    static LanguageSelectorPopupView* Create(engine::Element* canvas, const Services& services);
    ~LanguageSelectorPopupView() override;
    void SetServices(const Services& services) { _services = services; }

    // ---- ILanguageSelector -------------------------------------------------------------------
    void LanguageSelectorVisible(bool value) override;
    void AnimatedEnable() override;
    void LanguageSelectorInteractable(bool value) override;

    // ---- The control ---------------------------------------------------------------------------
    void LanguagePopupVisible(bool value);
    void OnLanguagePopupButtonClick();
    void OnDoneButtonClick();
    void UpdateToggles();
    void UpdateLanguage(const std::string& newLanguageCode);
    void UpdateToggleForSelectedCountry();
    void UpdateLanguageToServer(const std::string& languageCode);

    // ---- State (tests, automation) -------------------------------------------------------------
    bool IsVisible() const;
    bool IsPopupOpen() const { return _popupOpen; }
    bool IsInteractable() const;
    bool IsRequestInFlight() const { return _requestInFlight; }
    const std::string& CurrentLanguage() const { return _currentLanguage; }
    int SelectedToggleIndex() const { return _selectedToggleIndex; }
    // The flag on the button: the sprite of the toggle shown there.
    const engine::Sprite& SelectedFlag() const;
    engine::Element* PopupButton() const { return rectPopupButton; }
    engine::Element* Popup() const { return languagePopup; }
    engine::Toggle* ToggleAt(int index) const;
    int IndexOf(const std::string& code) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Build();
    void BuildButton(engine::Element* root);
    void BuildPopup(engine::Element* root);
    engine::Element* BuildToggle(engine::Element* grid, int index, double x, double y, double width, double height);
    void SendRegistration(const std::string& languageCode, const std::string& token);
    void OnRegistrationAnswered(const std::string& languageCode, bool accepted);
    void SetControlsInteractable(bool value);
    void ShowOnButton(const engine::Sprite& flag);

    Services _services;

    engine::Element* rectPopupButton = nullptr;
    engine::Element* imgSelectedLanguage = nullptr;
    engine::Image* _buttonFlag = nullptr;
    ComfortToggles* _comfortToggles = nullptr;
    engine::Element* imgPopupDim = nullptr;
    engine::Element* languagePopup = nullptr;
    engine::Element* rectLanguageCard = nullptr;
    engine::Element* btnDone = nullptr;
    std::vector<engine::Toggle*> togglesLanguage;
    std::vector<std::string> strLanguageCode;
    std::vector<engine::Sprite> spritesLanguage;

    // The language to return to when the server refuses a change: the stored language when the
    // control first started, then each language the server accepted.
    std::string _currentLanguage = "en";
    int _selectedToggleIndex = 0;
    bool _popupOpen = false;
    bool _requestInFlight = false;
    engine::SubscriptionList _toggleSubscriptions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
