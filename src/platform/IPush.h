#pragma once

#include "engine/core/Event.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

// The push service's readiness; only Available lets the app use it.
enum class PushDependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableUpdating, UnavailableOther };

const char* ToString(PushDependencyStatus status);

struct PushMessage {
    std::string messageId;
    std::string from;
    std::string title;
    std::string body;
    std::map<std::string, std::string> data;
};

// The push-messaging service. Every continuation runs on the UI thread, never from inside the
// call that started it. Tokens are secrets: never log them.
class IPush {
public:
    virtual ~IPush() = default;

    // Checks (and repairs what it can of) what the service needs.
    virtual void CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) = 0;
    // Asks the person for permission to show notifications.
    virtual void RequestPermission(std::function<void(bool granted)> done) = 0;
    // This device's token; nullopt when the service could not give one.
    virtual void GetToken(std::function<void(std::optional<std::string> token)> done) = 0;

    virtual engine::Event<std::string>& OnTokenReceived() = 0;
    virtual engine::Event<PushMessage>& OnMessageReceived() = 0;
};

} // namespace platform
