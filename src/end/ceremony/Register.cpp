#include "app/navigation/ViewRegistry.h"

// Ceremony and game over.
void RegisterCeremonyViews() {}
