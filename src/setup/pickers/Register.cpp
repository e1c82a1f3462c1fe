#include "app/navigation/ViewRegistry.h"

// Mood and question pickers.
void RegisterPickerViews() {}
