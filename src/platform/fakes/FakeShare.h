#pragma once

#include "platform/IShare.h"
#include "platform/fakes/PendingCalls.h"

#include <set>

namespace platform {

// Records share requests; the result is given by the test (Answer or an automatic answer).
class FakeShare : public IShare {
public:
    bool IsAppInstalled(const std::string& packageId) const override { return installed.count(packageId) != 0; }
    void Share(const ShareRequest& request, std::function<void(ShareResult)> done) override {
        requests.push_back(request);
        pending.Add(std::move(done));
    }
    std::size_t RunPending() { return pending.RunPending(); }

    std::set<std::string> installed;
    std::vector<ShareRequest> requests;
    PendingCalls<ShareResult> pending;
};

} // namespace platform
