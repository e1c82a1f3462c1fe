#pragma once

#include "app/core/AppConstants.h"
#include "engine/core/Behaviour.h"

#include <functional>
#include <vector>

namespace engine {
class Button;
class Element;
} // namespace engine
class CustomGridLayout;
class ExposedVoter;

// The exposed screen's vote grid: one ExposedVoter tile per player of the room, in roster
// order, laid out in up to three rows. A tile's button reports the tile to the screen.
class PlayerVoteSystemExposed final : public engine::Behaviour {
public:
    static constexpr int TILE_COUNT = AppConstants::MAX_ROOM_PLAYERS;
    static constexpr double TILE_SIZE = 200;
    static constexpr double MARGIN_Y = 28;

    using VoteHandler = std::function<void(engine::Element* objVoter)>;

    // Builds the grid (hidden) under `parent`; each tile's button calls `onVote` with its tile.
    static PlayerVoteSystemExposed* Create(engine::Element* parent, VoteHandler onVote);

    // Every tile: button interactable and its picture opaque white, the player's picture opaque
    // white, scale 1, hidden.
    void ResetPlayerColors();
    // Dims every tile but `notThis` to alpha 0.25 and makes every button not interactable.
    void FadeOthers(engine::Element* notThis);

    const std::vector<ExposedVoter*>& Tiles() const { return _tiles; }
    const std::vector<engine::Button*>& PlayerButtons() const { return listPlayerButtons; }
    CustomGridLayout* Grid() const { return customGridLayoutGroup; }

protected:
    void OnEnable() override;

private:
    std::vector<ExposedVoter*> _tiles;
    std::vector<engine::Button*> listPlayerButtons;
    CustomGridLayout* customGridLayoutGroup = nullptr;
};
