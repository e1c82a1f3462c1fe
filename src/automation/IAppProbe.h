#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace automation {

// What the driver reads of the game beyond the element tree: the navigation, the popups and
// the game state. Kept behind this small interface so the driver does not depend on how the
// app frame is put together.
class IAppProbe {
public:
    struct Popup {
        std::string text;
        std::vector<std::string> buttons;
    };
    virtual ~IAppProbe() = default;
    // The "state" answer.
    virtual nlohmann::json State() const = 0;
    // The class name of the visible main view, if one is visible.
    virtual std::optional<std::string> VisibleView() const = 0;
    // The popup on top, as shown (translated).
    virtual std::optional<Popup> ShownPopup() const = 0;
};

} // namespace automation
