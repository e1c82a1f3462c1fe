#pragma once

#include "setup/pickers/PickerServices.h"

namespace engine { class Element; }
class MoodOfTheDayView;
class OnboardingView;
class PickOneQuestionView;

// The onboarding screen with its two steps: a root named "OnboardingView" (its behaviour opens
// the mood step with the question step hidden) holding MoodOfTheDayView and PickOneQuestionView.
struct OnboardingScreen {
    OnboardingView* onboarding = nullptr;
    MoodOfTheDayView* mood = nullptr;
    PickOneQuestionView* question = nullptr;

    // Built under `canvas`, hidden.
    static OnboardingScreen Create(engine::Element* canvas, PickerServices services = {});
};
