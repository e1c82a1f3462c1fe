#pragma once

#include "engine/core/Behaviour.h"

namespace engine { class Element; }
namespace platform {
class ILocalization;
class IReachability;
} // namespace platform
class GameManager;

// Watches connectivity while a question runs: every frame in the Game state, a device without
// internet gets the no-internet popup. The watch never hides it; the server's next question,
// result, game end or reconnection data does (through HideNoInternetPopup), or the error 404.
// Once the popup has stood longer than the server keeps a seat, it offers "Leave game".
class NetworkChecker : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[NetworkChecker]";
    static NetworkChecker* Instance;

    struct Services {
        platform::IReachability* reachability = nullptr;
        platform::ILocalization* localization = nullptr;
        GameManager* gameManager = nullptr; // none: GameManager::Instance
    };

    // Builds the popup under `canvas` in a root named "NetworkChecker", hidden.
    static NetworkChecker* Create(engine::Element* canvas, const Services& services);
    void SetServices(const Services& services) { _services = services; }

    void ShowNoInternetPopup();
    void HideNoInternetPopup();
    bool IsNoInternetPopupVisible() const;
    engine::Element* InternetPopup() const { return intenetPopup; }
    engine::Element* LeaveButton() const { return _btnLeaveGame; }
    void OnLeaveGameButtonClick();
    // The way out, as the popup offers it once the seat is gone (also for looking at it).
    void OfferLeave();

protected:
    void Awake() override;
    void Update() override;
    // A frame only when Update would raise the popup: the reachability change and the game's
    // state arrive as events, which the frame clock wakes for.
    double NextFrameIn() const override;
    void OnDestroy() override;

private:
    void Build();

    Services _services;
    engine::Element* intenetPopup = nullptr;
    engine::Element* _rectCard = nullptr;
    engine::Element* _txtTitle = nullptr;
    engine::Element* _txtWaiting = nullptr;
    engine::Element* _imgSpinner = nullptr;
    engine::Element* _btnLeaveGame = nullptr;
    double _shownAt = 0; // unscaled engine time
};
