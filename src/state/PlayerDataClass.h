#pragma once

#include <memory>
#include <string>
#include <utility>

// One roster entry.
struct PlayerDataClass {
    PlayerDataClass(std::string playerID, std::string playerName, std::string playerProfileImageURL)
        : playerID(std::move(playerID)), playerName(std::move(playerName)),
          playerProfileImageURL(std::move(playerProfileImageURL)) {}

    std::string playerID;
    std::string playerName;
    std::string playerProfileImageURL;
};

// The store owns the entries; whoever holds one keeps it valid after the roster changes.
using PlayerPtr = std::shared_ptr<const PlayerDataClass>;
