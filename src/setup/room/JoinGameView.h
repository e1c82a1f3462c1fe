#pragma once

#include "app/navigation/IJoinGameView.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "engine/core/Vector2.h"
#include "setup/room/RoomLook.h"

#include <QColor>
#include <functional>
#include <string>

namespace engine { class Element; }
class PinFieldDisplay;
class RoomQrCode;
class PlayerPillData;

// The room PIN screen, an overlay over the current screen. Host mode (createPin): the server
// just created the room; the screen reveals its PIN and opens the lobby by itself. Joining mode:
// the player types the host's PIN; the sixth character sends "joinBattle", and a room that does
// not exist shakes and clears the field. A successful join is the dispatcher's: it opens the
// lobby, which hides this screen.
class JoinGameView : public engine::Behaviour, public IJoinGameView {
public:
    static constexpr const char* TAG = "[JoinGameView] ";
    static constexpr int PIN_LENGTH = 6;

    // The entry and exit tables, in the column's reference units and seconds.
    static constexpr double SCREEN_SLIDE_SECONDS = 0.5;
    static constexpr double GAME_PIN_Y = -1115;
    static constexpr double FIELD_Y = 1044;
    static constexpr double PART_ENTRY_SECONDS = 0.75;
    static constexpr double GAME_PIN_TILT_SECONDS = 0.5;
    static constexpr double TITLE_Y = -141;
    static constexpr engine::Vector2 BACK_POSITION{81, -168};
    static constexpr double TOP_BAR_SECONDS = 0.5;
    static constexpr double PILL_X = 150;
    static constexpr double PILL_SECONDS = 0.35;
    static constexpr double LOADER_FULL_SECONDS = 0.15;
    static constexpr double LOADER_SINGLE_SECONDS = 0.5;
    static constexpr double FIELD_TILT = 7;
    static constexpr double FIELD_TILT_SECONDS = 0.25;
    static constexpr double SHAKE_SECONDS = 0.35;
    static constexpr double EXIT_SECONDS = 0.5;
    static constexpr double CORRECT_PIN_WAIT = 0.5;

    // The feedback sounds (files of the sound folder).
    static constexpr const char* audioClipCorrectPinEnter = "join.wav";
    static constexpr const char* audioClipWrongPinEnter = "wrong.wav";
    static constexpr const char* audioClipPinReveal = "reveal.wav";

    // Builds the screen under `canvas` in a root named "JoinGameView", hidden.
    static JoinGameView* Create(engine::Element* canvas);

    // ---- IJoinGameView ------------------------------------------------------------------------
    void SetCreatePin(bool value) override { createPin = value; }
    // _generatedPin := pin, also stored as the game-PIN preference.
    void SetGeneratedPin(const std::string& pin) override;

    // ---- Bound to the screen's parts ----------------------------------------------------------
    // The PIN field's text changed: in joining mode, exactly six characters send "joinBattle".
    void ValidatePin();
    // The PIN field was tapped: it may bring up the on-screen keyboard.
    void ShowKeyboard();
    // Back: closes the connection (which empties the roster) and returns to player entry.
    void OnCloseButtonClick();
    // The server knows no room with the typed PIN.
    void OnWrongPinEnter();
    // The join went through (only heard while this screen is still visible).
    void OnCorrectPinEnter();
    // After the field's entry: the top bar comes in; in host mode the PIN is revealed.
    void AfterInputFieldComes();

    // ---- State (tests, automation) ------------------------------------------------------------
    bool IsCreatePin() const { return createPin; }
    const std::string& GeneratedPin() const { return _generatedPin; }
    engine::Vector2 OriginalPosition() const { return _originalPosition; }
    PinFieldDisplay* PinField() const { return _pinField; }
    RoomQrCode* QrCode() const { return _qrCode; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void PlaceOffScreen();
    void PlayEntry();
    engine::Routine FocusField();
    engine::Routine JoinFromLink();
    engine::Routine PinReveal();
    engine::Routine CorrectPinFeedback();
    // The field tilts to `angle`, shakes, then runs `then` (if any).
    void TiltAndShake(double angle, std::function<void()> then);
    void SetPinColors(const QColor& text, const QColor& background, const QColor& stripes);
    void PlaySound(const char* name) const;
    void StopAnimations();

    // The field's three colour states.
    const QColor colorNormalPinText = roomlook::Normal().text;
    const QColor colorNormalInputFieldBG = roomlook::Normal().background;
    const QColor colorNormalPlaceStripes = roomlook::Normal().stripes;
    const QColor colorValidPinText = roomlook::Valid().text;
    const QColor colorValidInputFieldBG = roomlook::Valid().background;
    const QColor colorValidPlaceStripes = roomlook::Valid().stripes;
    const QColor colorInValidPinText = roomlook::Invalid().text;
    const QColor colorInValidInputFieldBG = roomlook::Invalid().background;
    const QColor colorInValidPlaceStripes = roomlook::Invalid().stripes;

    bool createPin = false;
    std::string _generatedPin;
    engine::Vector2 _originalPosition;
    engine::SubscriptionList _subscriptions; // while visible
    engine::SubscriptionList _bindings;      // the screen's own parts, for its whole life
    engine::RoutineHandle _feedback;

    engine::Element* rectScreen = nullptr;  // background and column; slides in as one
    engine::Element* rectColumn = nullptr;
    engine::Element* rectTextTitle = nullptr;
    engine::Element* imgLogo = nullptr;
    engine::Element* rectGamePin = nullptr;
    engine::Element* inputFieldGamePin = nullptr;
    PinFieldDisplay* _pinField = nullptr;
    engine::Element* txtMinPlayers = nullptr;
    engine::Element* txtHint = nullptr;
    engine::Element* imgPlaceStrips = nullptr;
    engine::Element* rectBtnBack = nullptr;
    engine::Element* rectPlayerPill = nullptr;
    PlayerPillData* _playerPill = nullptr;
    engine::Element* rectLoaderFull = nullptr;
    engine::Element* rectLoaderSingle = nullptr;
    engine::Element* rectQrCode = nullptr;
    RoomQrCode* _qrCode = nullptr;
};
