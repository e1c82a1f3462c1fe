#pragma once

// Puts the room-setup screens in place of the app frame's placeholders. Called by main before
// the App is built.
void RegisterSetupViews();
