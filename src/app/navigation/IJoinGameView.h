#pragma once

#include <string>

// What the navigator needs of the PIN screen, so the real JoinGameView replaces the
// placeholder without ViewManager changing.
class IJoinGameView {
public:
    virtual ~IJoinGameView() = default;
    // Host mode (true: the server just created the room and sent its code) or joining mode.
    virtual void SetCreatePin(bool createPin) = 0;
    // The code the host received; also stored as the game-PIN preference (PREF_GAME_PIN).
    virtual void SetGeneratedPin(const std::string& pin) = 0;
};
