#pragma once

#include <set>
#include <string>

// The trigger side of the common popup's animation controller: screens fire and reset named
// triggers; the popup reads them. Kept separate so the closing look can change without the
// popup's logic changing.
class PopupAnimator {
public:
    void SetTrigger(const std::string& name) { _triggers.insert(name); }
    void ResetTrigger(const std::string& name) { _triggers.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return _triggers.count(name) != 0; }

private:
    std::set<std::string> _triggers;
};
