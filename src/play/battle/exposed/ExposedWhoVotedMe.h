#pragma once

#include "app/core/AppConstants.h"
#include "engine/core/Behaviour.h"

#include "state/PlayerDataClass.h"

#include <string>
#include <vector>

namespace engine { class Element; }
class CustomGridLayout;
class ExposedVoter;

// The panel of the players who voted for one player, filled from the result when it opens.
class ExposedWhoVotedMe final : public engine::Behaviour {
public:
    static constexpr int TILE_COUNT = AppConstants::MAX_ROOM_PLAYERS;
    static constexpr double TILE_SIZE = 128;
    static constexpr int COLUMNS = 6; // everyone's votes in two rows

    // Builds the panel (hidden) under `parent`.
    static ExposedWhoVotedMe* Create(engine::Element* parent);

    // Remembers whose voters to show and shows the panel.
    void ShowWhoVotedToPlayer(const std::string& playerID);
    void ResetAllVoters();
    // How many tiles the panel shows for `playerID`'s voters: those still in the roster.
    int CountShownVoters(const std::string& playerID) const;

    const std::string& PlayerID() const { return _playerID; }
    const std::vector<ExposedVoter*>& Tiles() const { return _tiles; }
    CustomGridLayout* Grid() const { return customGridLayoutGroup; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Relayout();
    // The roster entries of `playerID`'s voters, in the result's order, at most one per tile.
    std::vector<PlayerPtr> VotersOf(const std::string& playerID, bool log) const;

    std::vector<ExposedVoter*> _tiles;
    CustomGridLayout* customGridLayoutGroup = nullptr;
    std::string _playerID;
};
