#pragma once

#include <string>

// Fixed values of the game. The server and store addresses are settings (see AppSettings): the
// names below give their build-time defaults, which point at the reference server on this
// machine so a fresh build plays at once.
namespace AppConstants {

inline constexpr bool IS_PRODUCTION = true;

inline constexpr const char* API_URL_PRODUCTION = "http://127.0.0.1:3000/api/v1";
inline constexpr const char* SOCKET_URL_PRODUCTION = "http://127.0.0.1:3000";
inline constexpr const char* API_URL_STAGING = "http://127.0.0.1:3001/api/v1";
inline constexpr const char* SOCKET_URL_STAGING = "http://127.0.0.1:3001";
inline constexpr const char* SOCKET_PATH = "/socket.io/";
inline constexpr const char* URL_ANDROID_APP_LINK = "https://play.google.com/store/apps/details?id=app.whovote";
inline constexpr const char* URL_IOS_APP_LINK = "https://apps.apple.com/app/whovote/id0000000000";

inline constexpr int MIN_PLAYER = 3;
// The largest room the server makes: every screen that shows the room has a place for each.
inline constexpr int MAX_ROOM_PLAYERS = 12;
inline constexpr int MIN_NAME_LENGTH = 2;
inline constexpr int MAX_NAME_LENGTH = 20;
inline constexpr float CONTINUE_BUTTON_WAIT = 3.0f;
// How long the server keeps a dropped player's seat (its default): after that no reconnection
// brings the player back, so the no-internet popup offers a way out.
inline constexpr double SERVER_SEAT_GRACE_SECONDS = 60.0;

} // namespace AppConstants
