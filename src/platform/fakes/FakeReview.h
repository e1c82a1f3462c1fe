/*
 * Holds both steps of the review flow in separate queues until the test answers them, and records
 * the launched tickets.
 */
#pragma once

#include "platform/IReview.h"
#include "platform/fakes/PendingCalls.h"

namespace platform {

class FakeReview : public IReview {
public:
    void RequestReviewFlow(std::function<void(const ReviewFlowAnswer&)> done) override {
        ++flowRequests;
        // The wrapping lambda is itself never empty, so the check in PendingCalls would miss an
        // empty done; it is tested here.
        flow.Add([done = std::move(done)](ReviewFlowAnswer answer) { if (done) done(answer); });
    }
    void LaunchReviewFlow(const std::string& ticket, std::function<void()> done) override {
        launchedTickets.push_back(ticket);
        launch.Add(std::move(done));
    }
    std::size_t RunPending() { return flow.RunPending() + launch.RunPending(); }

    PendingCalls<ReviewFlowAnswer> flow;
    PendingCalls<> launch;
    int flowRequests = 0;
    std::vector<std::string> launchedTickets;
};

} // namespace platform
