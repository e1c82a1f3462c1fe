#pragma once

#include "platform/IReachability.h"

namespace platform {

// SetSystemReachable plays the system's answer; SetOverride behaves as on the real service.
class FakeReachability : public IReachability {
public:
    explicit FakeReachability(bool reachable = true) : _system(reachable) {}

    bool IsInternetReachable() const override { return _override.value_or(_system); }
    void SetOverride(std::optional<bool> reachable) override {
        const bool before = IsInternetReachable();
        _override = reachable;
        Notify(before);
    }
    std::optional<bool> Override() const override { return _override; }
    engine::Event<bool>& OnReachabilityChanged() override { return _changed; }

    void SetSystemReachable(bool reachable) {
        const bool before = IsInternetReachable();
        _system = reachable;
        Notify(before);
    }
    // Shorthand for tests: what the game sees from now on.
    void SetReachable(bool reachable) { SetOverride(reachable); }

private:
    void Notify(bool before) {
        if (IsInternetReachable() != before) _changed.Invoke(IsInternetReachable());
    }
    bool _system;
    std::optional<bool> _override;
    engine::Event<bool> _changed;
};

} // namespace platform
