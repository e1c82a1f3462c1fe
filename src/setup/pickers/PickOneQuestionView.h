#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "setup/pickers/PickerServices.h"

#include <string>
#include <vector>

namespace engine { class Element; }

// The second onboarding step: sample questions slide in, the player picks one, it glides to the
// middle enlarged, and Continue opens player entry. Nothing chosen here is stored or sent.
class PickOneQuestionView : public engine::Behaviour {
public:
    static constexpr double SLIDE_IN_SECONDS = 0.65;
    static constexpr double SLIDE_IN_EXTRA = 300; // beyond the screen's width
    static constexpr double CHOSEN_GLIDE_SECONDS = 0.25;

    // The sample questions' term keys, in order (design-time content).
    static const std::vector<std::string>& QuestionKeys();

    // Builds the step under `parent` in a root named "PickOneQuestionView", hidden.
    static PickOneQuestionView* Create(engine::Element* parent, PickerServices services = {});

    void PickOneQuestionViewVisible(bool value);
    // `question` is one of rectTransformsQuestions.
    void OnQuestionClick(engine::Element* question);
    void OnContinueButtonClick();
    void SetServices(PickerServices services) { _services = std::move(services); }

    std::vector<engine::Element*> rectTransformsQuestions;
    engine::Element* selectedQuestion = nullptr;
    engine::Element* btnContinue = nullptr;
    engine::Element* selectedQuestionText = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void StopAnimations();

    PickerServices _services;
    engine::SubscriptionList _subscriptions;
};
