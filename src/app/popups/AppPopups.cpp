/*
 * Passes popup requests on to two overlay objects and keeps nothing but their pointers. These are
 * checked separately, so one overlay can work while the other is absent. Neither is owned: whoever
 * destroys an overlay has to call Set with null for it first, or the next call would reach a dead
 * object.
 */
#include "app/popups/AppPopups.h"

#include "app/popups/CommonView.h"
#include "app/popups/NetworkChecker.h"

void AppPopups::ShowInfoPopup(const std::string& infoText, const std::string& button1Text, Callback onButton1Click,
                              const std::optional<std::string>& button2Text, Callback onButton2Click,
                              const std::optional<std::string>& additionalText) {
    // Without a CommonView the callbacks are dropped along with the call and do not run, so a
    // caller must not count on one of them to continue.
    if (_commonView)
        _commonView->ShowInfoPopup(infoText, button1Text, std::move(onButton1Click), button2Text,
                                   std::move(onButton2Click), additionalText);
}
void AppPopups::ShowInfoPopupWithParams(const std::string& infoText, const platform::TermParams& params,
                                        const std::string& button1Text, Callback onButton1Click,
                                        const std::optional<std::string>& button2Text, Callback onButton2Click) {
    if (_commonView)
        _commonView->ShowInfoPopup(infoText, params, button1Text, std::move(onButton1Click), button2Text,
                                   std::move(onButton2Click));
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
    // The no-internet popup belongs to NetworkChecker, so it does not depend on _commonView.
    if (_networkChecker) _networkChecker->ShowNoInternetPopup();
}
void AppPopups::HideNoInternetPopup() {
    if (_networkChecker) _networkChecker->HideNoInternetPopup();
}
void AppPopups::ShowHostWaiting(const std::string& hostName) {
    if (_commonView) _commonView->ShowHostWaiting(hostName);
}
void AppPopups::HideHostWaiting() {
    if (_commonView) _commonView->HideHostWaiting();
}
void AppPopups::ShowHostChanged(const std::string& hostName) {
    // Has no hiding counterpart in this class, unlike the waiting overlay.
    if (_commonView) _commonView->ShowHostChanged(hostName);
}
