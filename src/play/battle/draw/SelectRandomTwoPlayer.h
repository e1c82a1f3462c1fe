#pragma once

#include "app/core/AppConstants.h"
#include "engine/core/Behaviour.h"

#include <vector>

namespace engine { class Element; }
class CustomGridLayout;
class WhoAreSelected;

// The pair-draw grid: every player of the room, then a lock over everyone the server did not
// draw, so the two candidates stand out.
class SelectRandomTwoPlayer final : public engine::Behaviour {
public:
    static constexpr int TILE_COUNT = AppConstants::MAX_ROOM_PLAYERS;
    static constexpr double TILE_SIZE = 200;
    static constexpr double LOCK_WAIT = 1.0;
    static constexpr double MARGIN_Y = 32;

    // Builds the grid (hidden) under `parent`, its root named "rectSelectTwoPlayer".
    static SelectRandomTwoPlayer* Create(engine::Element* parent);

    // Takes every lock away and hides every tile.
    void ResetLocks();
    // Starts the lock sequence and returns at once. A second later it empties `out`, locks every
    // tile (hidden ones too) whose player is not one of the battle pair, and lists their objects
    // in `out`. `out` must outlive the sequence (the screen's own list does).
    void SelectRandomTwoPlayers(std::vector<engine::Element*>& out);

    const std::vector<WhoAreSelected*>& Tiles() const { return _tiles; }
    CustomGridLayout* Grid() const { return customGridLayoutGroup; }

protected:
    void OnEnable() override;

private:
    engine::Routine LockSequence(std::vector<engine::Element*>* out);

    CustomGridLayout* customGridLayoutGroup = nullptr;
    std::vector<WhoAreSelected*> _tiles;
};
