#pragma once

#include "engine/core/Behaviour.h"

#include <string>
#include <vector>

namespace engine { class Element; }
class CustomGridLayout;
class ExposedVoter;

// The panel of the players who voted for one player, filled from the result when it opens.
class ExposedWhoVotedMe final : public engine::Behaviour {
public:
    static constexpr int TILE_COUNT = 8;
    static constexpr double TILE_SIZE = 128;

    // Builds the panel (hidden) under `parent`.
    static ExposedWhoVotedMe* Create(engine::Element* parent);

    // Remembers whose voters to show and shows the panel.
    void ShowWhoVotedToPlayer(const std::string& playerID);
    void ResetAllVoters();

    const std::string& PlayerID() const { return _playerID; }
    const std::vector<ExposedVoter*>& Tiles() const { return _tiles; }
    CustomGridLayout* Grid() const { return customGridLayoutGroup; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Relayout();

    std::vector<ExposedVoter*> _tiles;
    CustomGridLayout* customGridLayoutGroup = nullptr;
    std::string _playerID;
};
