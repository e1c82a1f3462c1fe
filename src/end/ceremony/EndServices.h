#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {
class ILocalization;
class IShare;
} // namespace platform
class DataManager;
class GameManager;
class INavigation;
class IPopups;

// What the end screens use of the rest of the game. Everything left empty is the running
// game's own (the singletons and the App's services), looked up when it is needed: the views
// are built before the App has wired its overlays.
struct EndServices {
    DataManager* data = nullptr;
    GameManager* game = nullptr;
    INavigation* navigation = nullptr;
    IPopups* popups = nullptr;
    platform::IShare* share = nullptr;
    platform::ILocalization* localization = nullptr;
    // Closes the game server connection; none: the socket connection's own close.
    std::function<void()> closeConnection;
    // Asks for the store review; none: IARManager's.
    std::function<void()> requestReview;
    // The web link that goes with a shared screenshot; none: the store page of this platform.
    std::optional<std::string> shareLink;

    DataManager* Data() const;
    GameManager* Game() const;
    INavigation* Navigation() const;
    IPopups* Popups() const;
    platform::IShare* Share() const;
    platform::ILocalization* Localization() const;
    void CloseConnection() const;
    void RequestReview() const;
    std::string ShareLink() const;
    // The term key in the current language (the key itself without a localization).
    std::string Translate(const std::string& key) const;
};
