#include "device/ServicesInitializer.h"

#include "app/core/CustomLog.h"

void ServicesInitializer::Start() {
    if (!_services) {
        CustomLog::LogWarning(TAG, "No online services to start");
        return;
    }
    std::weak_ptr<void> alive = LifeToken();
    try {
        _services->Initialize(environment, [this, alive](bool ok, const std::string& error) {
            if (alive.expired()) return;
            _started = ok;
            _failed = !ok;
            if (ok) CustomLog::Log(TAG, "Online services started (" + environment + ")");
            else CustomLog::LogWarning(TAG, "Online services did not start: " + error);
        });
    } catch (const std::exception& e) {
        // A start that throws is as good as one that failed: the game goes on without them.
        _failed = true;
        CustomLog::LogWarning(TAG, std::string("Online services start threw: ") + e.what());
    }
}
