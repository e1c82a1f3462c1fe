# Room PIN and lobby.
target_sources(whovote_setup PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomLook.h ${CMAKE_CURRENT_LIST_DIR}/RoomLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PinFieldDisplay.h ${CMAKE_CURRENT_LIST_DIR}/PinFieldDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoomQrCode.h ${CMAKE_CURRENT_LIST_DIR}/RoomQrCode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinGameView.h ${CMAKE_CURRENT_LIST_DIR}/JoinGameView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LobbyView.h ${CMAKE_CURRENT_LIST_DIR}/LobbyView.cpp)
# The room's QR code: libqrencode (Debian libqrencode-dev).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
target_link_libraries(whovote_setup PRIVATE PkgConfig::QRENCODE)
