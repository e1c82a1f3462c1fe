/*
 * Ties three view names to factories; each one builds its view under the given canvas and answers
 * the view's root element, so a screen can be opened by name without its class being known there.
 */
#include "app/navigation/ViewRegistry.h"
#include "engine/core/Element.h"
#include "setup/entry/EnterPlayerView.h"
#include "setup/entry/LevelSelectorView.h"
#include "setup/entry/ThemeSelectorView.h"

// Player entry, level and theme choice, player widgets.
void RegisterEntryViews() {
    ViewRegistry::Register("EnterPlayerView", [](engine::Element* canvas) { return EnterPlayerView::Create(canvas)->GetElement(); });
    ViewRegistry::Register("LevelSelectorView",
                           [](engine::Element* canvas) { return LevelSelectorView::Create(canvas)->GetElement(); });
    ViewRegistry::Register("ThemeSelectorView",
                           [](engine::Element* canvas) { return ThemeSelectorView::Create(canvas)->GetElement(); });
}
