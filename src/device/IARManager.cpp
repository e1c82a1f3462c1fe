/*
 * Runs a review request in two steps, a ticket first and then the launch that spends it. Both
 * callbacks may arrive late, so they first test a weak flag that expires with the manager and a
 * number that goes stale once a newer request starts.
 */
#include "device/IARManager.h"

#include "app/core/CustomLog.h"
#include "platform/IReview.h"

IARManager::IARManager(platform::IReview* review) : _review(review) { Instance = this; }

IARManager::~IARManager() {
    *_alive = false;
    // A manager built later has taken the pointer over, so it is cleared just when it still names
    // this one.
    if (Instance == this) Instance = nullptr;
}

void IARManager::RequestReview() {
    if (!_review) {
        CustomLog::LogWarning(TAG, "No review service: nothing to ask");
        return;
    }
    // A new request replaces one still under way; the older answers are then ignored.
    const unsigned request = ++_request;
    _reviewManager = _review;
    _playReviewInfo.reset();
    std::weak_ptr<bool> alive = _alive;
    _reviewManager->RequestReviewFlow([this, alive, request](const platform::ReviewFlowAnswer& answer) {
        if (alive.expired() || request != _request) return;
        // Without a ticket the launch is skipped, and IsRequestRunning turns false here.
        if (!answer.ticket) {
            CustomLog::Log(TAG, "Review flow not available: " + (answer.error.empty() ? std::string("no ticket") : answer.error));
            _reviewManager = nullptr;
            return;
        }
        _playReviewInfo = answer.ticket;
        _reviewManager->LaunchReviewFlow(*_playReviewInfo, [this, alive, request] {
            if (alive.expired() || request != _request) return;
            _playReviewInfo.reset();
            _reviewManager = nullptr;
        });
    });
}
