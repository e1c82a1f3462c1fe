/*
 * Enters the two end views in the registry by name, each with a factory that builds the view under
 * the given canvas and returns its element.
 */
#include "app/navigation/ViewRegistry.h"
#include "end/ceremony/CeremonyView.h"
#include "end/ceremony/GameOverView.h"

// Ceremony and game over.
void RegisterCeremonyViews() {
    ViewRegistry::Register("CeremonyView",
                           [](engine::Element* canvas) { return CeremonyView::Create(canvas)->GetElement(); });
    ViewRegistry::Register("GameOverView",
                           [](engine::Element* canvas) { return GameOverView::Create(canvas)->GetElement(); });
}
