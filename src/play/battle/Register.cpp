/*
 * Pairs each of two view names with a factory that builds that screen under the canvas it is given
 * and returns the screen's root element.
 */
#include "app/navigation/ViewRegistry.h"
#include "engine/core/Element.h"
#include "play/battle/BattleGameMode.h"
#include "play/battle/exposed/ExposedGameMode.h"

// Exposed question and result; battle draw, voting and result.
void RegisterBattleViews() {
    ViewRegistry::Register("ExposedGameMode",
                           [](engine::Element* canvas) { return ExposedGameMode::Create(canvas)->GetElement(); });
    ViewRegistry::Register("BattleGameMode",
                           [](engine::Element* canvas) { return BattleGameMode::Create(canvas)->GetElement(); });
}
