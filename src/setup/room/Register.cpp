#include "app/navigation/ViewRegistry.h"

// Room PIN and lobby.
void RegisterRoomViews() {}
