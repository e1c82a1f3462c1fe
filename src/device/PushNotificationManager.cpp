#include "device/PushNotificationManager.h"

#include "app/core/CustomLog.h"

PushNotificationManager::~PushNotificationManager() {
    Unsubscribe();
    // The flag belongs to one run of the app; the next App built in the same process (tests)
    // starts not ready again.
    _isPushInitialized = false;
}

void PushNotificationManager::Start() {
    if (!_push) {
        CustomLog::LogWarning(TAG, "No push service: push stays unavailable");
        return;
    }
    std::weak_ptr<void> alive = LifeToken();
    _push->CheckAndFixDependencies([this, alive](platform::PushDependencyStatus status) {
        if (alive.expired()) return;
        _dependencyStatus = status;
        if (status == platform::PushDependencyStatus::Available) {
            InitializePushMessaging();
        } else {
            CustomLog::LogWarning(TAG, std::string("Push service not ready: ") + platform::ToString(status));
        }
    });
}

void PushNotificationManager::InitializePushMessaging() {
    if (!_push) return;
    _tokenSubscription = _push->OnTokenReceived().Subscribe([this](const std::string& token) { OnTokenReceived(token); });
    _messageSubscription =
        _push->OnMessageReceived().Subscribe([this](const platform::PushMessage& message) { OnMessageReceived(message); });
    _isPushInitialized = true;
    CustomLog::Log(TAG, "Push messaging initialised");
    _push->RequestPermission([](bool granted) {
        CustomLog::Log(TAG, granted ? "Notification permission granted" : "Notification permission refused");
    });
}

// The token reaches the server through the start-up registration; nothing to do here.
void PushNotificationManager::OnTokenReceived(const std::string& /*token*/) {}

// Notifications are shown by the system; the running app ignores them.
void PushNotificationManager::OnMessageReceived(const platform::PushMessage& /*message*/) {}

void PushNotificationManager::OnDestroy() { Unsubscribe(); }

void PushNotificationManager::Unsubscribe() {
    _tokenSubscription.Reset();
    _messageSubscription.Reset();
}
