#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"

#include <QString>
#include <functional>
#include <vector>

namespace engine {
class Element;
class Sequence;
} // namespace engine
class PlayerPillData;

// The players to vote for: one pill per roster player, in roster order, each a vote button.
// A press hands the pressed button's object to the screen (AnonymousGameMode::OnVoteCasted).
class PlayerVoteSystemAnonymous final : public engine::Behaviour {
public:
    static constexpr double TILT_EVEN = 10;
    static constexpr double TILT_ODD = -10.15;

    // Builds the panel's pills (MAX_PLAYERS of them, hidden) into `panel`.
    static PlayerVoteSystemAnonymous* Create(engine::Element* panel);

    // Every container back to scale 1; every pill hidden and turned back to 0.
    void ResetVoteSystem();
    // Joins each pill's tilt (even +10, odd -10.15, out-elastic, shortest way) to `sequence`.
    void TiltAll(engine::Sequence& sequence);

    // The pill whose vote button is `objVoteButton`; null when it is none of them.
    PlayerPillData* PillOf(const engine::Element* objVoteButton) const;

    std::function<void(engine::Element* objVoteButton)> onVoteButton;

    std::vector<PlayerPillData*> listPlayerPills;
    std::vector<engine::Element*> listPlayerProfileContainer;
    float tweenDuration = 0.75f;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void Layout(int count);

    engine::SubscriptionList _subscriptions;
};
