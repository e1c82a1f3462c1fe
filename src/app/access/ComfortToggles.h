#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"

namespace engine {
class Element;
class Image;
class Toggle;
} // namespace engine

// The sound and motion toggles beside the language button: two round buttons to its left that
// come and go and slide with it. Each shows its state by its picture (a speaker with waves or a
// cross, a ball with speed lines or at rest), never by colour alone.
class ComfortToggles : public engine::Behaviour {
public:
    static constexpr double SIZE = 150;
    static constexpr double GAP = 28;

    // Builds both toggles beside `languageButton` (the language control's round button).
    static ComfortToggles* Attach(engine::Element* languageButton);

    engine::Toggle* SoundToggle() const { return _sound; }
    engine::Toggle* MotionToggle() const { return _motion; }
    void SetInteractable(bool value);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Toggle* BuildToggle(const char* name, int slot, engine::Image** icon);
    void Show();

    engine::Toggle* _sound = nullptr;
    engine::Toggle* _motion = nullptr;
    engine::Image* _soundIcon = nullptr;
    engine::Image* _motionIcon = nullptr;
    engine::SubscriptionList _subscriptions;
};
