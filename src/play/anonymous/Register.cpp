#include "app/navigation/ViewRegistry.h"
#include "play/anonymous/AnonymousGameMode.h"

// Question timer, anonymous question and result.
void RegisterAnonymousViews() {
    ViewRegistry::Register("AnonymousGameMode",
                           [](engine::Element* canvas) { return AnonymousGameMode::Create(canvas)->GetElement(); });
}
