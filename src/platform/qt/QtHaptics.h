#pragma once

#include "platform/IHaptics.h"

#include <functional>

namespace platform {

// The desktop has no vibration motor: each pulse is a log line and a call of the hook, through
// which the app shakes the window content. Switched off, nothing happens at all.
class QtHaptics : public IHaptics {
public:
    explicit QtHaptics(std::function<void(HapticKind)> hook = {}) : _hook(std::move(hook)) {}

    void Vibrate() override { Pulse(HapticKind::Vibration); }
    void Pop() override { Pulse(HapticKind::Pop); }
    void SetEnabled(bool enabled) override { _enabled = enabled; }
    bool IsEnabled() const override { return _enabled; }
    void SetHook(std::function<void(HapticKind)> hook) { _hook = std::move(hook); }

private:
    void Pulse(HapticKind kind);
    std::function<void(HapticKind)> _hook;
    bool _enabled = true;
};

} // namespace platform
