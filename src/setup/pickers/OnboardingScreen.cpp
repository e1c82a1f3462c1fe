/*
 * Builds the onboarding root with the mood and question steps under it, then links them. Both
 * steps must exist before linking, since the mood step and the root's behaviour each hold the
 * question step's element.
 */
#include "setup/pickers/OnboardingScreen.h"

#include "device/OnboardingView.h"
#include "engine/core/Element.h"
#include "setup/pickers/MoodOfTheDayView.h"
#include "setup/pickers/PickOneQuestionView.h"

OnboardingScreen OnboardingScreen::Create(engine::Element* canvas, PickerServices services) {
    engine::Element* root = canvas->AddChild(QStringLiteral("OnboardingView"));
    root->Stretch();
    root->SetActive(false);
    OnboardingScreen screen;
    // The callback keeps its own copy of `services`, as it outlives this call.
    screen.onboarding = root->AddComponent<OnboardingView>(
        [services](bool value, bool animate) { services.LanguageSelectorVisible(value, animate); });
    screen.mood = MoodOfTheDayView::Create(root, services);
    screen.question = PickOneQuestionView::Create(root, services);
    screen.mood->pickOneQuestionView = screen.question->GetElement();
    screen.onboarding->moodOfTheDayView = screen.mood->GetElement();
    screen.onboarding->pickOneQuestionView = screen.question->GetElement();
    return screen;
}
