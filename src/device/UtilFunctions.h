#pragma once

#include "engine/core/Behaviour.h"

namespace platform { class IHaptics; }

// The device vibration, for the few places that shake the phone (a wrong PIN).
class UtilFunctions : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[UtilFunctions] ";
    static inline UtilFunctions* Instance = nullptr;

    explicit UtilFunctions(platform::IHaptics* haptics) : _haptics(haptics) {}
    ~UtilFunctions() override;

    // The standard device vibration when the player allows vibration; otherwise nothing.
    static void VibrateDevice();

    platform::IHaptics* Haptics() const { return _haptics; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::IHaptics* _haptics = nullptr;
};
