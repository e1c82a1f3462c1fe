/*
 * Sets up the onboarding screen on each enable, preferring the game manager it was given over the
 * global one and skipping absent parts.
 */
#include "device/OnboardingView.h"

#include "engine/core/Element.h"
#include "state/GameManager.h"

void OnboardingView::OnEnable() {
    if (GameManager* game = _game ? _game : GameManager::Instance) game->SetGameState(GameState::Menu);
    if (_languageSelectorVisible) _languageSelectorVisible(true, false);
    if (moodOfTheDayView) moodOfTheDayView->SetActive(true);
    if (pickOneQuestionView) pickOneQuestionView->SetActive(false);
}
