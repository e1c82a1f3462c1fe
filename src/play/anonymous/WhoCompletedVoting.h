#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"

#include <QString>
#include <string>
#include <vector>

namespace engine {
class Element;
class Image;
} // namespace engine
class AnonymousGameMode;
class AnonymousShowGhostLoading;
class OnlyPlayerProfile;

// The waiting panel after this phone's vote: one covered slot per roster player; each vote
// reported in the room uncovers the next slot with the voter's picture. It shows who has voted,
// never for whom.
class WhoCompletedVoting final : public engine::Behaviour {
public:
    static constexpr double REVEAL_SECONDS = 1.0;
    static constexpr int REVEAL_START_ALPHA = 172;

    // Builds the panel (hidden) under `parent`; the loader ghost is built by the screen.
    static WhoCompletedVoting* Create(engine::Element* parent, AnonymousGameMode* owner,
                                      AnonymousShowGhostLoading* loader);

    void SomeOneCastedVote(const std::string& voter, const std::string& candidate);
    void RevealPlayer(const std::string& userID);
    // The card's height for a room of `count` players.
    static double PanelHeight(int count);
    // Every slot hidden, every cover back at (0, 0).
    void ResetVoters();

    AnonymousGameMode* _anonymousGameMode = nullptr;
    std::vector<OnlyPlayerProfile*> listAnonymousVoters;
    std::vector<engine::Element*> listGhostImages;
    std::vector<engine::Image*> listPlayerPFP;
    AnonymousShowGhostLoading* loaderGhost = nullptr;
    int _howManyCompletedVoting = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void Layout(int count);

    engine::Element* _rectSlots = nullptr;
    engine::SubscriptionList _subscriptions;
};
