#pragma once

// The three store-side stand-ins of the desktop: review (honestly unavailable), the store page
// (opened in the browser) and the online-services start (nothing to start; logged).

#include "platform/IOnlineServices.h"
#include "platform/IReview.h"
#include "platform/IStorePage.h"
#include "platform/qt/UrlOpener.h"

#include <QObject>

namespace platform {

class QtReview : public IReview {
public:
    static constexpr const char* UNAVAILABLE = "unavailable";
    void RequestReviewFlow(std::function<void(const ReviewFlowAnswer&)> done) override;
    void LaunchReviewFlow(const std::string& ticket, std::function<void()> done) override;

private:
    QObject _context;
};

class QtStorePage : public IStorePage {
public:
    explicit QtStorePage(UrlOpener opener) : _opener(std::move(opener)) {}
    bool OpenStorePage(const std::string& url) override;

private:
    UrlOpener _opener;
};

class QtOnlineServices : public IOnlineServices {
public:
    void Initialize(const std::string& environment, std::function<void(bool, const std::string&)> done) override;

private:
    QObject _context;
};

} // namespace platform
