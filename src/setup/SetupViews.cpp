/*
 * Runs the entry, room and picker view registrations, in that order.
 */
#include "setup/SetupViews.h"

void RegisterEntryViews();
void RegisterRoomViews();
void RegisterPickerViews();

void RegisterSetupViews() {
    RegisterEntryViews();
    RegisterRoomViews();
    RegisterPickerViews();
}
