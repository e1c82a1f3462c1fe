#pragma once

#include <functional>
#include <optional>
#include <string>

// The overlays any part of the game can raise: CommonView's info popup, loader and
// result-arrived overlay, and NetworkChecker's no-internet popup. Texts are term keys.
class IPopups {
public:
    using Callback = std::function<void()>;
    virtual ~IPopups() = default;

    virtual void ShowInfoPopup(const std::string& infoText, const std::string& button1Text,
                               Callback onButton1Click = nullptr,
                               const std::optional<std::string>& button2Text = std::nullopt,
                               Callback onButton2Click = nullptr,
                               const std::optional<std::string>& additionalText = std::nullopt) = 0;
    virtual void HideInfoPopup() = 0;
    virtual void ShowLoader() = 0;
    virtual void HideLoader() = 0;
    virtual void ShowResultArrived() = 0;
    virtual void HideResultArrived() = 0;
    virtual void ShowNoInternetPopup() = 0;
    virtual void HideNoInternetPopup() = 0;
};
