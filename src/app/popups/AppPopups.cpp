#include "app/popups/AppPopups.h"

#include "app/popups/CommonView.h"
#include "app/popups/NetworkChecker.h"

void AppPopups::ShowInfoPopup(const std::string& infoText, const std::string& button1Text, Callback onButton1Click,
                              const std::optional<std::string>& button2Text, Callback onButton2Click,
                              const std::optional<std::string>& additionalText) {
    if (_commonView)
        _commonView->ShowInfoPopup(infoText, button1Text, std::move(onButton1Click), button2Text,
                                   std::move(onButton2Click), additionalText);
}
void AppPopups::HideInfoPopup() {
    if (_commonView) _commonView->HideInfoPopup();
}
void AppPopups::ShowLoader() {
    if (_commonView) _commonView->ShowLoader();
}
void AppPopups::HideLoader() {
    if (_commonView) _commonView->HideLoader();
}
void AppPopups::ShowResultArrived() {
    if (_commonView) _commonView->ShowResultArrived();
}
void AppPopups::HideResultArrived() {
    if (_commonView) _commonView->HideResultArrived();
}
void AppPopups::ShowNoInternetPopup() {
    if (_networkChecker) _networkChecker->ShowNoInternetPopup();
}
void AppPopups::HideNoInternetPopup() {
    if (_networkChecker) _networkChecker->HideNoInternetPopup();
}
