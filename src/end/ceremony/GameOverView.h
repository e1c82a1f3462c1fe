#pragma once

#include "end/ceremony/EndServices.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"

namespace engine { class Element; }

// The end screen of a game whose last event carried no standings: it ends the game on this
// phone, closes the game server connection, and offers trying again and sharing a screenshot.
class GameOverView : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[GameOverView]";

    // Builds the screen under `canvas` in a root named "GameOverView", hidden.
    static GameOverView* Create(engine::Element* canvas, EndServices services = {});

    // Opens player entry; unlike the ceremony's play again, no review is asked for.
    void OnTryAgainButtonClick();
    // Captures the screen and opens the general share sheet with it and the game's link.
    void OnShareButtonClick();
    void SetServices(EndServices services) { _services = std::move(services); }

    engine::Element* rectTrophy = nullptr;
    engine::Element* txtTitle = nullptr;
    engine::Element* txtSubTitle = nullptr;
    engine::Element* btnTryAgain = nullptr;
    engine::Element* btnShare = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void PlayEntryAnimation();
    void StopEntryAnimation();
    engine::Routine ShareRoutine();

    EndServices _services;
    engine::SubscriptionList _subscriptions;
};
