#include "app/navigation/ViewRegistry.h"
#include "device/OnboardingView.h"
#include "setup/pickers/OnboardingScreen.h"

// Mood and question pickers: the onboarding screen with its two steps. No navigation operation
// opens it; whoever places it in the scene builds it through the registry.
void RegisterPickerViews() {
    ViewRegistry::Register("OnboardingView", [](engine::Element* canvas) {
        return OnboardingScreen::Create(canvas).onboarding->GetElement();
    });
}
