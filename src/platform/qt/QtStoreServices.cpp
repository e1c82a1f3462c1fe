/*
 * Answers the store calls on a desktop with no store behind them. Review and online start reply
 * through Later, so the callback runs on a later turn and not inside the call; the store page is
 * opened at once and its outcome returned.
 */
#include "platform/qt/QtStoreServices.h"

#include "platform/qt/Later.h"
#include "platform/qt/PlatformLog.h"

namespace platform {

void QtReview::RequestReviewFlow(std::function<void(const ReviewFlowAnswer&)> done) {
    qCInfo(lcStore) << "in-app review is not available on this desktop";
    Later(&_context, [done = std::move(done)] {
        if (done) done(ReviewFlowAnswer{std::nullopt, UNAVAILABLE});
    });
}

void QtReview::LaunchReviewFlow(const std::string&, std::function<void()> done) {
    Later(&_context, [done = std::move(done)] { if (done) done(); });
}

bool QtStorePage::OpenStorePage(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https") || address.host().isEmpty()) {
        qCWarning(lcStore) << "not a store page address:" << QString::fromStdString(url);
        return false;
    }
    // An empty opener counts as a failure; calling an empty std::function would throw.
    const bool ok = _opener && _opener(address);
    qCInfo(lcStore) << "store page" << address.toDisplayString() << (ok ? "opened" : "could not be opened");
    return ok;
}

void QtOnlineServices::Initialize(const std::string& environment, std::function<void(bool, const std::string&)> done) {
    qCInfo(lcStore) << "online services started, environment" << QString::fromStdString(environment);
    Later(&_context, [done = std::move(done)] { if (done) done(true, std::string{}); });
}

} // namespace platform
