/*
 * Records the environment of each start and holds its callback in pending, so Initialize returns
 * before any result is delivered.
 */
#pragma once

#include "platform/IOnlineServices.h"
#include "platform/fakes/PendingCalls.h"

#include <vector>

namespace platform {

class FakeOnlineServices : public IOnlineServices {
public:
    void Initialize(const std::string& environment,
                    std::function<void(bool, const std::string&)> done) override {
        environments.push_back(environment);
        // The wrapper lets a caller pass an empty callback: its answer is then consumed without a
        // call.
        pending.Add([done = std::move(done)](bool ok, std::string error) { if (done) done(ok, error); });
    }
    std::size_t RunPending() { return pending.RunPending(); }

    std::vector<std::string> environments;
    PendingCalls<bool, std::string> pending;
};

} // namespace platform
