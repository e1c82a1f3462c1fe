#pragma once

#include "app/popups/PopupAnimator.h"
#include "engine/core/Behaviour.h"
#include "platform/ILocalization.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Button;
class Element;
class Text;
} // namespace engine

// The overlays any screen can raise: the info popup (a message with one or two buttons), the
// common popup (the error card), the loader (a wheel over everything while a request runs), the
// result-arrived overlay (a wheel for a player who came back into an already shown result), and
// two small notes that take no presses: the host-waiting banner and the new-host notice.
// They are independent: any combination can be visible at once. Texts handed in are term keys,
// translated when shown; the additional text of the info popup is shown as given.
class CommonView : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[CommonView]";
    static constexpr const char* CLOSE_POPUP_TRIGGER = "ClosePopup";
    // Card slide of the common popup.
    static constexpr double COMMON_POPUP_SHOW_SECONDS = 0.35;
    static constexpr double COMMON_POPUP_HIDE_SECONDS = 0.5;
    static constexpr double COMMON_POPUP_SHOWN_Y = 150;
    // One full turn of a wheel.
    static constexpr double WHEEL_TURN_SECONDS = 1.5;
    static constexpr double WHEEL_TURN_DEGREES = -360;
    // How long the new-host notice stays before it fades.
    static constexpr double HOST_NOTICE_SECONDS = 3;

    static CommonView* Instance;
    using Callback = std::function<void()>;

    // Builds the overlays under `canvas` in a root named "CommonView", all hidden.
    static CommonView* Create(engine::Element* canvas, platform::ILocalization* localization);

    void SetLocalization(platform::ILocalization* localization) { _localization = localization; }

    // ---- Info popup ------------------------------------------------------------------------
    // A new call while it is open replaces its texts and handlers; there is no queue. With a
    // first callback the popup stays open when pressed (the callback hides it if it wants);
    // without one the press hides it. The second button shows only with a label and a callback.
    void ShowInfoPopup(const std::string& infoText, const std::string& button1Text, Callback onButton1Click = nullptr,
                       const std::optional<std::string>& button2Text = std::nullopt, Callback onButton2Click = nullptr,
                       const std::optional<std::string>& additionalText = std::nullopt);
    // The same with the message's "{[Name]}" placeholders filled after translation.
    void ShowInfoPopup(const std::string& infoText, const platform::TermParams& params, const std::string& button1Text,
                       Callback onButton1Click = nullptr, const std::optional<std::string>& button2Text = std::nullopt,
                       Callback onButton2Click = nullptr);
    void HideInfoPopup();

    // ---- Host notes ------------------------------------------------------------------------
    // "Waiting for <host name>…" at the bottom of the screen until hidden.
    void ShowHostWaiting(const std::string& hostName);
    void HideHostWaiting();
    // "<name> is now the host" in the banner's place for HOST_NOTICE_SECONDS; a second one
    // replaces it.
    void ShowHostChanged(const std::string& hostName);

    // ---- Common popup (error card) ---------------------------------------------------------
    // Slides the card in from above; ignored while the card is fully shown, restarted with the
    // new texts when called during the slide. With a button text the action button replaces
    // the close button.
    void ShowCommonPopup(const std::string& errorMessage, const std::string& errorReason,
                         const std::optional<std::string>& buttonText = std::nullopt, Callback onButtonClick = nullptr);
    void HideCommonPopup();
    void OnCloseButtonClick();

    // ---- Wheels ----------------------------------------------------------------------------
    void ShowLoader();
    // Stops the wheel where it is; harmless when the loader is not shown.
    void HideLoader();
    void ShowResultArrived();
    void HideResultArrived();

    // ---- State (tests, automation) ---------------------------------------------------------
    bool IsInfoPopupVisible() const;
    bool IsCommonPopupVisible() const;
    // The fainted face shows once the card has arrived.
    bool IsCommonPopupFullyShown() const;
    bool IsLoaderVisible() const;
    bool IsResultArrivedVisible() const;
    bool IsHostWaitingVisible() const;
    bool IsHostNoticeVisible() const;
    const PopupAnimator& Animator() const { return animator; }

    // The parts, named as their elements; set when built.
    struct Parts {
        engine::Element* objCommonErrorScreen = nullptr;
        engine::Element* imgCommonDim = nullptr;
        engine::Element* imgPaintSpill = nullptr;
        engine::Element* imgFaintedFace = nullptr;
        engine::Element* txtErrorMessage = nullptr;
        engine::Element* txtErrorReason = nullptr;
        engine::Element* btnClose = nullptr;
        engine::Element* btnGeneral = nullptr;
        engine::Element* txtGeneralButton = nullptr;
        engine::Element* LoaderPanel = nullptr;
        engine::Element* imgLoader = nullptr;
        engine::Element* infoPopup = nullptr;
        engine::Element* rectInfoCard = nullptr;
        engine::Element* objPositiveButtonParent = nullptr;
        engine::Element* objNegativeButtonParent = nullptr;
        engine::Element* txtInformation = nullptr;
        engine::Element* txtBtn1 = nullptr;
        engine::Element* txtBtn2 = nullptr;
        engine::Element* btnInfoPositive = nullptr;
        engine::Element* btnInfoNegative = nullptr;
        engine::Element* resultArrivedPanel = nullptr;
        engine::Element* rectLoadingImage = nullptr;
        engine::Element* txtResultArrived = nullptr;
        engine::Element* rectHostWaiting = nullptr;
        engine::Element* txtHostWaiting = nullptr;
        engine::Element* rectHostNotice = nullptr;
        engine::Element* txtHostNotice = nullptr;
    };
    const Parts& GetParts() const { return _parts; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Build();
    void BuildInfoPopup(engine::Element* root);
    void BuildCommonPopup(engine::Element* root);
    void BuildLoader(engine::Element* root);
    void BuildResultArrived(engine::Element* root);
    void BuildHostNotes(engine::Element* root);
    engine::Routine HostNoticeRoutine();
    void ShowInfoMessage(const QString& message, const std::string& infoText, const std::string& button1Text,
                         Callback onButton1Click, const std::optional<std::string>& button2Text,
                         Callback onButton2Click);
    void LayoutInfoPopup(bool twoButtons);
    void OnCommonPopupArrived(const std::optional<std::string>& buttonText, Callback onButtonClick);
    void OnCommonPopupGone();
    void SpinWheel(engine::Element* wheel);
    void StopWheel(engine::Element* wheel);
    QString Tr(const std::string& key) const;
    QString Tr(const std::string& key, const platform::TermParams& params) const;

    platform::ILocalization* _localization = nullptr;
    PopupAnimator animator;
    Parts _parts;
    engine::RoutineHandle _hostNotice;
};
