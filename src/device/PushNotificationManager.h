#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Subscription.h"
#include "platform/IPush.h"

#include <string>

// Readies the push-messaging service once per app run and tells the start-up screen whether it
// is ready. The token itself is fetched (and registered with the server) by the start-up screen;
// incoming messages are left to the system while the app runs.
class PushNotificationManager : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[PushNotificationManager] ";

    explicit PushNotificationManager(platform::IPush* push) : _push(push) {}
    ~PushNotificationManager() override;

    // True once the service has been readied; never false again during the run.
    static bool IsPushInitialized() { return _isPushInitialized; }

    // Subscribes the handlers, marks the service ready and asks for notification permission
    // (whose answer changes nothing).
    void InitializePushMessaging();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const platform::PushMessage& message);

    platform::PushDependencyStatus DependencyStatus() const { return _dependencyStatus; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Unsubscribe();

    static inline bool _isPushInitialized = false;
    platform::IPush* _push = nullptr;
    platform::PushDependencyStatus _dependencyStatus = platform::PushDependencyStatus::UnavailableOther;
    engine::Subscription _tokenSubscription;
    engine::Subscription _messageSubscription;
};
