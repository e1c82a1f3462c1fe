#pragma once

#include "engine/core/Event.h"

#include <optional>

namespace platform {

// Whether the internet can be reached by any network. Polled every frame by the game, so
// IsInternetReachable is cheap; OnReachabilityChanged fires on the UI thread when it flips.
class IReachability {
public:
    virtual ~IReachability() = default;

    virtual bool IsInternetReachable() const = 0;
    // Forces the answer (tests and automation exercise the "no internet" paths this way);
    // nullopt goes back to what the system reports. Raises the change event when the answer flips.
    virtual void SetOverride(std::optional<bool> reachable) = 0;
    virtual std::optional<bool> Override() const = 0;

    virtual engine::Event<bool>& OnReachabilityChanged() = 0;
};

} // namespace platform
