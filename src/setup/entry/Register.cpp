#include "app/navigation/ViewRegistry.h"

// Player entry, level and theme choice, player widgets.
void RegisterEntryViews() {}
