#pragma once

#include <functional>
#include <string>

namespace platform {

// The engine's online services, started once under an environment name ("production").
class IOnlineServices {
public:
    virtual ~IOnlineServices() = default;
    // done(ok, error) runs on the UI thread, never from inside Initialize.
    virtual void Initialize(const std::string& environment,
                            std::function<void(bool ok, const std::string& error)> done) = 0;
};

} // namespace platform
