#pragma once

namespace platform {

enum class HapticKind { Vibration, Pop };

// The device vibration and the haptics facility's short pop pulse.
class IHaptics {
public:
    virtual ~IHaptics() = default;
    // The standard device vibration (a wrong PIN).
    virtual void Vibrate() = 0;
    // The short pop pulse of a button press.
    virtual void Pop() = 0;
    // Off: both do nothing at all.
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
};

} // namespace platform
