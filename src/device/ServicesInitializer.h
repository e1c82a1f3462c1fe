#pragma once

#include "engine/core/Behaviour.h"
#include "platform/IOnlineServices.h"

#include <string>

// Starts the engine's online services once, when it starts, under a named environment. The start
// runs in the background; a failure is logged and otherwise ignored, so it never stops the app.
class ServicesInitializer : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[ServicesInitializer] ";
    static constexpr const char* DEFAULT_ENVIRONMENT = "production";

    explicit ServicesInitializer(platform::IOnlineServices* services, std::string environmentName = DEFAULT_ENVIRONMENT)
        : environment(std::move(environmentName)), _services(services) {}

    std::string environment;

    bool IsStarted() const { return _started; }
    bool HasFailed() const { return _failed; }

protected:
    void Start() override;

private:
    platform::IOnlineServices* _services = nullptr;
    bool _started = false;
    bool _failed = false;
};
