#pragma once

#include "app/core/AppConstants.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SubscriptionList.h"
#include "engine/core/Vector2.h"
#include "net/protocol/SerializationExtensions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Element;
class Trail;
} // namespace engine
class CustomGridLayout;
class OnlyPlayerProfile;

// The battle's voter panel: one small tile per player of the room. When a vote is known, that
// player's tile flies along a curve, with a trail, to the spot of the candidate's picture
// where the voter tapped, and stays there until the next question.
class Voters final : public engine::Behaviour {
public:
    static constexpr const char* TAG = "BattleVoteAnimation";
    static constexpr int TILE_COUNT = AppConstants::MAX_ROOM_PLAYERS;
    static constexpr int COLUMNS = 6; // a full room in two rows
    static constexpr double TILE_SIZE = 140;
    static constexpr double PANEL_Y = -1100;
    static constexpr double FLIGHT_DURATION = 1.5;

    // Builds the panel (hidden) under `parent`. The candidates must be the battle screen's
    // pictures; `barbedWire` carries the landed copies so they move with the stage.
    static Voters* Create(engine::Element* parent, OnlyPlayerProfile* player1, OnlyPlayerProfile* player2,
                          engine::Element* barbedWire);

    void OnLeftPlayerClick(engine::Vector2 point);
    void OnRightPlayerClick(engine::Vector2 point);
    void OnBattleVoteCasted(const std::string& userID, const std::string& candidateID, Vector2Data location);
    void OnLocalTimerEnded() { _canVote = false; }

    engine::Element* GetBattleVoterByID(const std::string& id) const;
    void AnimateVoterToPlayerPos(engine::Element* candidatePlayerButton, engine::Element* voter, engine::Vector2 endPosition,
                                 double timeScale);
    void ResetVoters();
    bool IsAnimationRunning() const { return _isAnimationRunning; }
    void GetListOfVoters(std::vector<engine::Element*>& out) const;
    std::vector<engine::Element*> GetActiveVoters() const;

    // ---- State (tests) ------------------------------------------------------------------------
    bool CanVote() const { return _canVote; }
    int AnimationCount() const { return _animationCount; }
    const std::vector<engine::WeakRef<engine::Element>>& FlyingCopies() const { return _tmpObjects; }
    const std::vector<OnlyPlayerProfile*>& Tiles() const { return listVoters; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Vote(OnlyPlayerProfile* candidate, engine::Vector2 point);
    void Relayout();

    std::vector<OnlyPlayerProfile*> listVoters;
    CustomGridLayout* customGridLayoutGroup = nullptr;
    OnlyPlayerProfile* objPlayer1 = nullptr;
    OnlyPlayerProfile* objPlayer2 = nullptr;
    engine::Element* barbedWire = nullptr;
    engine::Trail* trail = nullptr;
    bool _canVote = false;
    double _voterSize = 216;
    bool _isAnimationRunning = false;
    std::uint8_t _animationCount = 0;
    std::vector<engine::WeakRef<engine::Element>> _tmpObjects;
    engine::SubscriptionList _subscriptions;
};
