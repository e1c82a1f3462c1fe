#include "app/navigation/ViewRegistry.h"

// Exposed question and result; battle draw, voting and result.
void RegisterBattleViews() {}
