#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"

namespace engine {
class Element;
}

// The screen shown until the game's own screens arrive: the brand, a player card with a round
// avatar placeholder, and the two main actions, all from the design system.
class PlaceholderView : public engine::Behaviour {
public:
    // Builds the view under the canvas, named "PlaceholderView", and answers its behaviour.
    static PlaceholderView* Create(engine::Element* canvas);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void OnCreateButtonClick();
    void OnJoinButtonClick();

    engine::Element* _rectLogo = nullptr;
    engine::Element* _rectTextTitle = nullptr;
    engine::Element* _txtSubtitle = nullptr;
    engine::Element* _rectCard = nullptr;
    engine::Element* _imgAvatar = nullptr;
    engine::Element* _txtEmoji = nullptr;
    engine::Element* _btnCreate = nullptr;
    engine::Element* _btnJoin = nullptr;
    engine::SubscriptionList _subscriptions;
};
