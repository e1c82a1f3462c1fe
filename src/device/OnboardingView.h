#pragma once

#include "engine/core/Behaviour.h"

#include <functional>

class GameManager;

// The onboarding screen: when it becomes visible it puts the game in the menu state, shows the
// language selector without animation and opens the mood-of-the-day picker with the
// pick-one-question picker hidden. The pickers are their own views, handed in by whoever builds
// the scene; until they exist the fields stay empty and only the state and the language selector
// are set. No navigation operation shows this view.
class OnboardingView : public engine::Behaviour {
public:
    // What the view asks of the app frame: the language selector's visibility (value, animate).
    using LanguageSelectorVisibility = std::function<void(bool value, bool animate)>;

    explicit OnboardingView(LanguageSelectorVisibility languageSelectorVisible = nullptr, GameManager* game = nullptr)
        : _languageSelectorVisible(std::move(languageSelectorVisible)), _game(game) {}

    engine::Element* moodOfTheDayView = nullptr;
    engine::Element* pickOneQuestionView = nullptr;

protected:
    void OnEnable() override;

private:
    LanguageSelectorVisibility _languageSelectorVisible;
    GameManager* _game = nullptr;
};
