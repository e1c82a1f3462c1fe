# Game protocol records (socket payloads in both directions) and the REST client.
# Sees the platform interfaces only; the app hands it the Qt HTTP service at start.
add_library(whovote_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/protocol/Decoded.h
  ${CMAKE_CURRENT_LIST_DIR}/protocol/OrderedMap.h
  ${CMAKE_CURRENT_LIST_DIR}/protocol/JsonDecode.h
  ${CMAKE_CURRENT_LIST_DIR}/protocol/JsonReader.h ${CMAKE_CURRENT_LIST_DIR}/protocol/JsonReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/SerializationExtensions.h ${CMAKE_CURRENT_LIST_DIR}/protocol/SerializationExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/EmitType.h ${CMAKE_CURRENT_LIST_DIR}/protocol/EmitType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/SocketModels.h ${CMAKE_CURRENT_LIST_DIR}/protocol/SocketModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/SocketPayloads.h ${CMAKE_CURRENT_LIST_DIR}/protocol/SocketPayloads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rest/ApiModels.h ${CMAKE_CURRENT_LIST_DIR}/rest/ApiModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rest/ApiController.h ${CMAKE_CURRENT_LIST_DIR}/rest/ApiController.cpp)
# Vector2Data converts to the engine's header-only Vector2 (world positions of battle taps).
target_link_libraries(whovote_net
  PUBLIC whovote_appcore whovote_platform_api nlohmann_json::nlohmann_json Qt6::Core Qt6::Gui)

# The record decoders alone (no Qt I/O, no HTTP), for the fuzz target.
set(WHOVOTE_NET_PROTOCOL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/protocol/JsonReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/SocketModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol/SerializationExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rest/ApiModels.cpp
  CACHE INTERNAL "record decoder sources of whovote_net")
