#include "app/navigation/ViewRegistry.h"

// Question timer, anonymous question and result.
void RegisterAnonymousViews() {}
