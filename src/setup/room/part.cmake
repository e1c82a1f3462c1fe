# Room PIN and lobby.
target_sources(whovote_setup PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomLook.h ${CMAKE_CURRENT_LIST_DIR}/RoomLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PinFieldDisplay.h ${CMAKE_CURRENT_LIST_DIR}/PinFieldDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinGameView.h ${CMAKE_CURRENT_LIST_DIR}/JoinGameView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LobbyView.h ${CMAKE_CURRENT_LIST_DIR}/LobbyView.cpp)
