#pragma once

#include "engine/core/Behaviour.h"
#include "platform/Platform.h"

#include <memory>

class AnalyticsTracker;
class App;
class IARManager;

// The device services of one app run, plugged into the composition root: the safe area (applied
// at once, before any view measures the canvas), push readiness, the online-services start and
// the vibration helper as components, the analytics tracker and the review prompt as plain
// objects, and the bindings of the avatar loader, the REST client and the texts' localization
// to the platform. They go with the App.
class StartupServices : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[StartupServices] ";

    // Adds the services on an element of their own under `managers`. Call before the views are
    // built.
    static StartupServices* Install(engine::Element* managers, const platform::Platform& platform);
    // Once the App has its overlays, navigator and settings: hands the start-up screen, the
    // language control and the game's analytics hook what they need.
    static void Wire(App& app);

    ~StartupServices() override;
    AnalyticsTracker* Analytics() const { return _analytics.get(); }
    IARManager* Review() const { return _review.get(); }

protected:
    void OnDestroy() override;

private:
    void Unbind();

    platform::Platform _platform;
    std::unique_ptr<AnalyticsTracker> _analytics;
    std::unique_ptr<IARManager> _review;
    bool _bound = false;
};
