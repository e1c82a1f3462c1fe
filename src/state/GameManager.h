#pragma once

#include "engine/core/Behaviour.h"
#include "net/protocol/EmitType.h"
#include "net/protocol/SocketModels.h"
#include "state/GameState.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform { class IReachability; }
class INavigation;
class IPopups;
class ISocketEmitter;
class IGameAnalytics;
class IQuestionTimer;


// The game-wide state that is not about players or questions, and the one door through which
// screens send socket events: nothing goes out while the device has no network.
class GameManager : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[GameManager] ";
    static GameManager* Instance;

    struct Services {
        platform::IReachability* reachability = nullptr;
        IPopups* popups = nullptr;
        ISocketEmitter* socket = nullptr;
        INavigation* navigation = nullptr;
        IGameAnalytics* analytics = nullptr;
    };

    GameManager() = default;
    ~GameManager() override;
    void SetServices(const Services& services) { _services = services; }

    void SetGameState(GameState state) { _gameState = state; }
    GameState GetGameState() const { return _gameState; }
    void SetSocketId(const std::string& socketId) { _socketID = socketId; }
    const std::string& GetSocketId() const { return _socketID; }
    void SetThemeID(const std::string& id) { _themeID = id; }
    const std::string& GetThemeID() const { return _themeID; }
    void SetLevelID(const std::string& id) { _levelID = id; }
    const std::string& GetLevelID() const { return _levelID; }
    void SetMinPlayers(int value) { _minPlayers = value; }
    int GetMinPlayers() const { return _minPlayers; }
    void SetTimeLimitPerQuestion(int seconds) { _timeLimitPerQuestion = seconds; }
    int GetTimeLimitPerQuestion() const { return _timeLimitPerQuestion; }
    void SetReconAnswerData(std::optional<std::vector<SocketModels::AnswerObject>> data);
    const std::optional<std::vector<SocketModels::AnswerObject>>& GetReconAnswerData() const;

    // Without network: nothing is sent and the "NoInternet" popup is shown.
    void EmitSocketEvent(EmitType eventName);
    // "answer" (mixed values) and "createBattle"/"joinBattle" (texts): an object whose keys go
    // out in the order they were added.
    void EmitSocketEvent(EmitType eventName, const nlohmann::ordered_json& dict);

    // The question screens' close button: asks "Do you want to exit"; "Yes" leaves the game.
    void LeaveBattle(IQuestionTimer* busTimer);
    engine::Routine LeaveBattleRoutine(IQuestionTimer* busTimer);
    // The way out once the connection has been gone longer than the server keeps a seat: no
    // confirmation, "leaveBattle" only when the device has a network again (offline there is
    // nobody to tell), then player entry.
    void LeaveAfterConnectionLost();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool IsInternetReachable() const;
    void Send(EmitType eventName, const std::optional<nlohmann::ordered_json>& params);

    Services _services;
    std::optional<std::vector<SocketModels::AnswerObject>> objReconAnswer;
    GameState _gameState = GameState::Menu;
    std::string _socketID;
    std::string _themeID;
    std::string _levelID;
    int _minPlayers = 0;
    int _timeLimitPerQuestion = 0;
};
