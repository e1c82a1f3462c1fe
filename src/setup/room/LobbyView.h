#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "net/protocol/SocketModels.h"

#include <string>
#include <vector>

namespace engine { class Element; }
class PinFieldDisplay;
class RoomQrCode;
class PlayerPillData;

// The waiting room between the PIN screen and the first question: a list of player pills that
// grows as players join and shrinks as they leave, the room PIN and the minimum number of
// players. The host gets Continue once the room holds the minimum, which asks the server to
// start ("startBattle", once per visit), and may remove a player: a long press (or right click)
// on that player's pill asks to confirm, Yes sends "kickPlayer". A phone that becomes the host
// while the lobby shows takes over the host's part. Anyone may leave through the close button.
class LobbyView : public engine::Behaviour {
public:
    static constexpr const char* TAG = "LobbyView";
    // A room holds at most 12 players (the server's room size); each has a pill.
    static constexpr int PILL_COUNT = 12;

    static constexpr double TITLE_Y = -141;
    static constexpr double TOP_BAR_SECONDS = 0.5;
    static constexpr double CONTINUE_Y = -135;
    static constexpr double CONTINUE_SECONDS = 0.5;
    static constexpr double LEAVE_WAIT = 0.5;

    // Builds the screen under `canvas` in a root named "LobbyView", hidden.
    static LobbyView* Create(engine::Element* canvas);

    // ---- Buttons and listeners ---------------------------------------------------------------
    void OnContinueButtonClick();
    void OnCloseButtonClick();
    void OnPlayerJoinFromSocket(const std::string& PlayerID, const std::string& PlayerName,
                                const std::string& PlayerProfilePath);
    void OnPlayerLeft(const SocketModels::PlayerLeftData& data);
    void OnLobbyRejoin();
    // The host role moved: the host's minimum, hint and Continue follow it.
    void OnHostChanged();
    // A long press or right click on a pill: on the host's phone, the removal question.
    void OnPillLongPress(PlayerPillData* pill);

    // ---- State (tests, automation) ------------------------------------------------------------
    bool CanStartGame() const { return _canStartGame; }
    int MinPlayer() const { return _minPlayer; }
    const std::vector<PlayerPillData*>& Pills() const { return arrPlayerPill; }
    RoomQrCode* QrCode() const { return _qrCode; }
    // How many pills are shown.
    int VisiblePillCount() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    // Shows, fills and (when `slide`) slides in the first hidden pill; false when none is left.
    bool ShowNextPill(const std::string& id, const std::string& name, const std::string& url, bool slide);
    void HideAllPills();
    // Every roster entry on its pill, in roster order, without sliding.
    void ShowRosterWithoutSlide();
    bool HasPill(const std::string& id) const;
    void ShowContinueButton();
    void HideContinueButton();
    // The host's minimum and hint as this phone's role says.
    void ApplyHostRole();
    // The host's Continue (its move again) once the room holds the minimum.
    void UpdateContinueButton();
    void FitList();
    // The lines and the list under the PIN, with room for the QR code or without.
    void LayOut(bool withQrCode);
    static engine::Routine LeaveRoutine();

    bool _canStartGame = true;
    int _minPlayer = 0;
    engine::SubscriptionList _subscriptions; // while visible
    engine::SubscriptionList _bindings;      // the screen's own parts, for its whole life

    engine::Element* rectColumn = nullptr;
    engine::Element* rectTextTitle = nullptr;
    engine::Element* inputFieldGamePin = nullptr;
    PinFieldDisplay* _pinField = nullptr;
    engine::Element* txtMinPlayers = nullptr;
    engine::Element* txtHint = nullptr;
    engine::Element* rectPlayerList = nullptr;
    engine::Element* rectPlayerListContent = nullptr;
    std::vector<PlayerPillData*> arrPlayerPill;
    engine::Element* btnContinue = nullptr;
    engine::Element* btnClose = nullptr;
    engine::Element* rectQrCode = nullptr;
    RoomQrCode* _qrCode = nullptr;
};
