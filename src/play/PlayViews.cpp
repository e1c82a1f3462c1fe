/*
 * Registers the play views, the anonymous group before the battle group.
 */
#include "play/PlayViews.h"

void RegisterAnonymousViews();
void RegisterBattleViews();

void RegisterPlayViews() {
    RegisterAnonymousViews();
    RegisterBattleViews();
}
