/*
 * Gates outgoing socket events on the network and runs the two ways out of a game. Both
 * EmitSocketEvent overloads end in Send, which tests reachability first and the socket second
 * before it hands the event on. LeaveBattle only asks; its "Yes" callback starts
 * LeaveBattleRoutine, while LeaveAfterConnectionLost runs straight through without waiting. The
 * services are plain pointers tested before use, so a missing one just skips its step.
 */
#include "state/GameManager.h"

#include "app/core/CustomLog.h"
#include "engine/core/Waits.h"
#include "platform/IReachability.h"
#include "state/ports/IGameAnalytics.h"
#include "state/ports/INavigation.h"
#include "state/ports/IPopups.h"
#include "state/ports/IQuestionTimer.h"
#include "state/ports/ISocketEmitter.h"

GameManager* GameManager::Instance = nullptr;

GameManager::~GameManager() {
    // Compared first, so that destroying an older manager does not unregister a newer one.
    if (Instance == this) Instance = nullptr;
}

void GameManager::Awake() { Instance = this; }

void GameManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameManager::SetReconAnswerData(std::optional<std::vector<SocketModels::AnswerObject>> data) {
    objReconAnswer = std::move(data);
}

const std::optional<std::vector<SocketModels::AnswerObject>>& GameManager::GetReconAnswerData() const {
    return objReconAnswer;
}

bool GameManager::IsInternetReachable() const {
    // Without a reachability service there is nothing that says "offline": let the event go.
    return !_services.reachability || _services.reachability->IsInternetReachable();
}

void GameManager::Send(EmitType eventName, const std::optional<nlohmann::ordered_json>& params) {
    if (!IsInternetReachable()) {
        CustomLog::LogWarning(TAG, std::string("No internet: dropped ") + std::string(ToEventName(eventName)));
        if (_services.popups) {
            // Nothing went out, so nothing will answer: no loader waits for it.
            _services.popups->HideLoader();
            _services.popups->ShowInfoPopup("NoInternet", "Close");
        }
        // The event is dropped, not queued, and the caller gets no result: whoever needs it sent
        // must emit it again.
        return;
    }
    if (!_services.socket) {
        CustomLog::LogError(TAG, std::string("No socket to send ") + std::string(ToEventName(eventName)));
        return;
    }
    _services.socket->EmitDataOnRoot(eventName, params);
}

void GameManager::EmitSocketEvent(EmitType eventName) {
    const std::string logText = std::string(TAG) + "Emit Event: " + std::string(ToEventName(eventName));
    CustomLog::Log(logText);
    Send(eventName, std::nullopt);
}

void GameManager::EmitSocketEvent(EmitType eventName, const nlohmann::ordered_json& dict) {
    Send(eventName, dict);
}

void GameManager::LeaveBattle(IQuestionTimer* busTimer) {
    if (!_services.popups) return;
    // The callbacks keep this and the raw timer pointer, so both objects must still exist when a
    // button is pressed. A null timer is allowed.
    _services.popups->ShowInfoPopup(
        "Do you want to exit", "Yes",
        [this, busTimer] { StartRoutine(LeaveBattleRoutine(busTimer)); },
        std::string("No"),
        [this] { if (_services.popups) _services.popups->HideInfoPopup(); });
}

void GameManager::LeaveAfterConnectionLost() {
    CustomLog::Log(TAG, "Leaving after the connection was lost");
    // Out of the game at once, so the connectivity watch raises nothing more.
    _gameState = GameState::Menu;
    if (_services.popups) {
        _services.popups->HideNoInternetPopup();
        _services.popups->HideInfoPopup();
        _services.popups->HideLoader();
    }
    // Tested here as well because Send, when offline, would raise the "NoInternet" popup right
    // after the popups were hidden.
    if (IsInternetReachable()) Send(EmitType::leaveBattle, std::nullopt);
    if (_services.analytics) _services.analytics->SendGameExitEvent();
    if (_services.navigation) _services.navigation->ShowEnterPlayerView();
}

engine::Routine GameManager::LeaveBattleRoutine(IQuestionTimer* busTimer) {
    if (_services.popups) _services.popups->HideInfoPopup();
    // Offline this sends nothing, yet the routine carries on to player entry.
    EmitSocketEvent(EmitType::leaveBattle);
    // The routine resumes half a second later and then uses this object and the timer again, so
    // neither may be destroyed during the wait.
    co_await engine::WaitForSeconds(0.5);
    if (_services.analytics) _services.analytics->SendGameExitEvent();
    if (busTimer) busTimer->ResetTimer();
    if (_services.navigation) _services.navigation->ShowEnterPlayerView();
}
