/*
 * Registers a factory under each room screen's name; the factory builds the view on the given
 * canvas and returns its element.
 */
#include "app/navigation/ViewRegistry.h"
#include "setup/room/JoinGameView.h"
#include "setup/room/LobbyView.h"

// Room PIN and lobby.
void RegisterRoomViews() {
    ViewRegistry::Register("JoinGameView", [](engine::Element* canvas) { return JoinGameView::Create(canvas)->GetElement(); });
    ViewRegistry::Register("LobbyView", [](engine::Element* canvas) { return LobbyView::Create(canvas)->GetElement(); });
}
