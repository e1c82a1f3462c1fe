#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "setup/pickers/PickerServices.h"

#include <vector>

namespace engine { class Element; }

// The first onboarding step: the player picks a mood picture, sees it enlarged, and goes on to
// the question step. Nothing chosen here is stored or sent.
class MoodOfTheDayView : public engine::Behaviour {
public:
    // The mood pictures offered, in order (design-time content).
    static const std::vector<const char*>& MoodSprites();

    // Builds the step under `parent` in a root named "MoodOfTheDayView", hidden.
    static MoodOfTheDayView* Create(engine::Element* parent, PickerServices services = {});

    void MoodOfTheDayViewVisible(bool value);
    // `img` is the pressed mood button's picture element.
    void OnMoodButtonPressed(engine::Element* img);
    // Shows the question step, then hides this one.
    void OnContinueButtonClick();
    void SetServices(PickerServices services) { _services = std::move(services); }

    engine::Element* pickOneQuestionView = nullptr; // the next step's root
    engine::Element* moodsParent = nullptr;
    engine::Element* selectedMood = nullptr;
    engine::Element* btnContinue = nullptr;
    std::vector<engine::Element*> moodButtons;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();

    PickerServices _services;
    engine::SubscriptionList _subscriptions;
};
