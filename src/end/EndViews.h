#pragma once

// Puts the end-of-game screens in place of the app frame's placeholders. Called by main before
// the App is built.
void RegisterEndViews();
