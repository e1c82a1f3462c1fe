#pragma once

#include "engine/core/Component.h"

#include <string>

// Remembers which player a picture element was last asked to show. A download that answers
// after the element was given to another player fills the picture table but leaves the
// element alone, so a slow answer never puts one player's face on another player's slot.
class AvatarSlot final : public engine::Component {
public:
    const std::string& PlayerID() const { return _playerID; }
    void SetPlayerID(const std::string& playerID) { _playerID = playerID; }

    // The element's slot, added on first use.
    static AvatarSlot* Of(engine::Element* element);

private:
    std::string _playerID;
};
