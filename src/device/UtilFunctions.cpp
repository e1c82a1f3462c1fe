/*
 * Publishes the component through Instance on Awake, so the static call can reach its haptics and
 * does nothing before then or after it is destroyed.
 */
#include "device/UtilFunctions.h"

#include "app/core/PreferenceHelper.h"
#include "platform/IHaptics.h"

UtilFunctions::~UtilFunctions() {
    if (Instance == this) Instance = nullptr;
}

void UtilFunctions::Awake() { Instance = this; }

void UtilFunctions::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void UtilFunctions::VibrateDevice() {
    if (!Instance || !Instance->_haptics) return;
    if (!PreferenceHelper::GetInstance().IsVibrationAllowed()) return;
    Instance->_haptics->Vibrate();
}
