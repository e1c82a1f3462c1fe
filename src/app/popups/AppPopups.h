#pragma once

#include "state/ports/IPopups.h"

class CommonView;
class NetworkChecker;

// The overlays as the game state and the socket dispatcher see them: CommonView's info popup,
// loader and result-arrived overlay, and NetworkChecker's no-internet popup. Calls made before
// the overlays exist (or after they are gone) are dropped.
class AppPopups : public IPopups {
public:
    AppPopups() = default;
    AppPopups(CommonView* commonView, NetworkChecker* networkChecker)
        : _commonView(commonView), _networkChecker(networkChecker) {}
    void Set(CommonView* commonView, NetworkChecker* networkChecker) {
        _commonView = commonView;
        _networkChecker = networkChecker;
    }

    void ShowInfoPopup(const std::string& infoText, const std::string& button1Text, Callback onButton1Click = nullptr,
                       const std::optional<std::string>& button2Text = std::nullopt, Callback onButton2Click = nullptr,
                       const std::optional<std::string>& additionalText = std::nullopt) override;
    void ShowInfoPopupWithParams(const std::string& infoText, const platform::TermParams& params,
                                 const std::string& button1Text, Callback onButton1Click,
                                 const std::optional<std::string>& button2Text, Callback onButton2Click) override;
    void HideInfoPopup() override;
    void ShowLoader() override;
    void HideLoader() override;
    void ShowResultArrived() override;
    void HideResultArrived() override;
    void ShowNoInternetPopup() override;
    void HideNoInternetPopup() override;
    void ShowHostWaiting(const std::string& hostName) override;
    void HideHostWaiting() override;
    void ShowHostChanged(const std::string& hostName) override;

private:
    CommonView* _commonView = nullptr;
    NetworkChecker* _networkChecker = nullptr;
};
