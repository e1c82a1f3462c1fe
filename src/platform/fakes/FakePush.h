/*
 * Plays the push service for tests: each request bumps its counter and parks its callback in the
 * queue for its kind, where it stays until the test answers that queue or calls RunPending. Tokens
 * and messages that arrive unasked go through the two events instead and do not touch the queues.
 */
#pragma once

#include "platform/IPush.h"
#include "platform/fakes/PendingCalls.h"

namespace platform {

// Each call is held until the test answers it (or RunPending answers with the automatic
// answers, which FakePlatform sets to "all fine"). RaiseToken/RaiseMessage play the service.
class FakePush : public IPush {
public:
    void CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) override {
        ++dependencyChecks;
        dependency.Add(std::move(done));
    }
    void RequestPermission(std::function<void(bool)> done) override {
        ++permissionRequests;
        permission.Add(std::move(done));
    }
    void GetToken(std::function<void(std::optional<std::string>)> done) override {
        ++tokenRequests;
        token.Add(std::move(done));
    }
    engine::Event<std::string>& OnTokenReceived() override { return _tokenReceived; }
    engine::Event<PushMessage>& OnMessageReceived() override { return _messageReceived; }

    void RaiseToken(const std::string& value) { _tokenReceived.Invoke(value); }
    void RaiseMessage(const PushMessage& message) { _messageReceived.Invoke(message); }
    // C++ leaves the order of these three calls open, so callbacks must not rely on one queue
    // being answered before another. A queue without an automatic answer adds 0 and keeps its
    // calls.
    std::size_t RunPending() { return dependency.RunPending() + permission.RunPending() + token.RunPending(); }

    PendingCalls<PushDependencyStatus> dependency;
    PendingCalls<bool> permission;
    PendingCalls<std::optional<std::string>> token;
    int dependencyChecks = 0;
    int permissionRequests = 0;
    int tokenRequests = 0;

private:
    engine::Event<std::string> _tokenReceived;
    engine::Event<PushMessage> _messageReceived;
};

} // namespace platform
