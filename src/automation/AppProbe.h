#pragma once

#include "automation/ElementQuery.h"
#include "automation/IAppProbe.h"

class App;

namespace automation {

// Reads the running App for "state" and the waits: the navigation's current view, the
// overlays and popups as drawn, the loader, and the game's state, room and identity.
class AppProbe : public IAppProbe {
public:
    explicit AppProbe(App& app);

    nlohmann::json State() const override;
    std::optional<std::string> VisibleView() const override;
    std::optional<Popup> ShownPopup() const override;

    // Visible overlays by class name, in drawing order.
    std::vector<std::string> Overlays() const;

private:
    App& _app;
    ElementQuery _query;
};

} // namespace automation
