/*
 * Subscribes to the button's click in Start and drops the subscription in OnDestroy; the player's
 * vibration setting is read at each press, so a change applies at once.
 */
#include "device/VibrateOnClick.h"

#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "device/UtilFunctions.h"
#include "engine/components/Button.h"
#include "engine/core/Element.h"
#include "platform/IHaptics.h"

VibrateOnClick* VibrateOnClick::AttachTo(engine::Element* buttonElement, platform::IHaptics* haptics) {
    if (!buttonElement) return nullptr;
    // An existing component is handed back as it is, with its own haptics, so attaching twice does
    // not pulse twice.
    if (auto* existing = buttonElement->GetComponent<VibrateOnClick>()) return existing;
    return buttonElement->AddComponent<VibrateOnClick>(haptics);
}

void VibrateOnClick::Start() {
    // The platform's haptics need no set-up of their own; the button is the one on this element.
    btnCurrent = GetComponent<engine::Button>();
    if (!btnCurrent) {
        CustomLog::LogWarning("[VibrateOnClick] ", "No button on " + GetElement()->Path().toStdString());
        return;
    }
    _press = btnCurrent->OnClick.Subscribe([this] { OnPress(); });
}

void VibrateOnClick::OnPress() {
    if (!PreferenceHelper::GetInstance().IsVibrationAllowed()) return;
    // The component's own haptics come first, then those of UtilFunctions, which may not exist yet
    // when Start runs.
    platform::IHaptics* haptics = _haptics ? _haptics : (UtilFunctions::Instance ? UtilFunctions::Instance->Haptics() : nullptr);
    if (haptics) haptics->Pop();
}

void VibrateOnClick::OnDestroy() { _press.Reset(); }
