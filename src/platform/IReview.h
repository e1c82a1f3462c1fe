#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// A review flow request's answer: a ticket to launch, or the error the store gave.
struct ReviewFlowAnswer {
    std::optional<std::string> ticket;
    std::string error;
};

// The app store's in-app review facility. Continuations run on the UI thread, never from
// inside the call that started them.
class IReview {
public:
    virtual ~IReview() = default;
    virtual void RequestReviewFlow(std::function<void(const ReviewFlowAnswer&)> done) = 0;
    // Launches the flow with a ticket; done runs when the launch ended (shown or not).
    virtual void LaunchReviewFlow(const std::string& ticket, std::function<void()> done) = 0;
};

} // namespace platform
