#pragma once

#include "platform/IPermissions.h"
#include "platform/IPush.h"

#include <QObject>

namespace platform {

// A local stand-in for a push service: the dependency check answers Available when enabled,
// the notification permission is what IPermissions says (set from the settings), and the token
// is random, made once per profile and kept in the data folder (owner-only file). Messages only
// come from DeliverLocalMessage (automation). A real service can replace it behind IPush.
class QtPush : public IPush {
public:
    static constexpr const char* TOKEN_FILE = "push-token";

    QtPush(std::string dataFolder, IPermissions* permissions, bool enabled);

    void CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) override;
    void RequestPermission(std::function<void(bool granted)> done) override;
    void GetToken(std::function<void(std::optional<std::string>)> done) override;
    engine::Event<std::string>& OnTokenReceived() override { return _tokenReceived; }
    engine::Event<PushMessage>& OnMessageReceived() override { return _messageReceived; }

    void DeliverLocalMessage(const PushMessage& message);

private:
    std::optional<std::string> LoadOrCreateToken();

    std::string _folder;
    IPermissions* _permissions;
    bool _enabled;
    std::optional<std::string> _token;
    QObject _context;
    engine::Event<std::string> _tokenReceived;
    engine::Event<PushMessage> _messageReceived;
};

} // namespace platform
