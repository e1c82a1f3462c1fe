#pragma once

#include "platform/ILocalization.h"

#include <functional>
#include <optional>
#include <string>

// The overlays any part of the game can raise: CommonView's info popup, loader, result-arrived
// overlay and host notices, and NetworkChecker's no-internet popup. Texts are term keys.
class IPopups {
public:
    using Callback = std::function<void()>;
    virtual ~IPopups() = default;

    virtual void ShowInfoPopup(const std::string& infoText, const std::string& button1Text,
                               Callback onButton1Click = nullptr,
                               const std::optional<std::string>& button2Text = std::nullopt,
                               Callback onButton2Click = nullptr,
                               const std::optional<std::string>& additionalText = std::nullopt) = 0;
    // The same, with the message's "{[Name]}" placeholders filled after translation.
    virtual void ShowInfoPopupWithParams(const std::string& infoText, const platform::TermParams& params,
                                         const std::string& button1Text, Callback onButton1Click,
                                         const std::optional<std::string>& button2Text, Callback onButton2Click) = 0;
    virtual void HideInfoPopup() = 0;
    virtual void ShowLoader() = 0;
    virtual void HideLoader() = 0;
    virtual void ShowResultArrived() = 0;
    virtual void HideResultArrived() = 0;
    virtual void ShowNoInternetPopup() = 0;
    virtual void HideNoInternetPopup() = 0;
    // A small banner over a result while the host's connection is down, naming the host.
    virtual void ShowHostWaiting(const std::string& hostName) = 0;
    virtual void HideHostWaiting() = 0;
    // A short notice that another player hosts the room from now on.
    virtual void ShowHostChanged(const std::string& hostName) = 0;
};
