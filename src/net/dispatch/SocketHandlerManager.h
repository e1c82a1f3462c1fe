#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "net/protocol/SocketModels.h"
#include "state/ports/ISocketEmitter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/socketio/LogRateLimit.h"
#include "net/socketio/Socket.h"

namespace socketio { class Manager; struct ManagerOptions; }
class QTimer;
class INavigation;
class IPopups;
class IGameAnalytics;

// The client's one Socket.IO connection to the game server: opens and closes it, keeps it
// alive through the manager's reconnection, asks to rejoin after a reconnection, and turns each
// server event into store and controller updates, navigation and re-published events.
class SocketHandlerManager : public engine::Behaviour, public ISocketEmitter {
public:
    // The JSON type the socket client delivers event arguments in.
    using SocketJson = decltype(socketio::Event::args);

    static constexpr const char* TAG = "[SocketHandler] ";
    static SocketHandlerManager* Instance;
    // This manager's limit on socket-layer warnings (a fresh manager starts a fresh window).
    socketio::LogRateLimit& Warnings() { return *_warnings; }

    // Re-published server events; screens subscribe while they are visible.
    static engine::Event<> OnRoomNotFound;
    static engine::Event<> OnJoinBattle;
    static engine::Event<> OnLobbyRejoin;
    static engine::Event<> OnResultArrival;
    static engine::Event<const std::string&, const std::string&, const std::string&> OnPlayerJoin;
    static engine::Event<const std::string&, const std::string&> OnVoteCasted;
    static engine::Event<const std::string&, const std::string&, Vector2Data> OnBattleVoteCasted;
    static engine::Event<const SocketModels::PlayerLeftData&> OnPlayerLeft;
    // The host role moved (hand-over, or a rejoin that names another host); the store holds
    // the new host already. Screens with a host-only Continue re-check IsHost.
    static engine::Event<> OnHostChanged;
    // The server's web link of a room (pin, url), checked; servers that do not send it leave
    // the screens to make one from the socket address.
    static engine::Event<const std::string&, const std::string&> OnRoomLink;

    using ManagerFactory = std::function<std::unique_ptr<socketio::Manager>(const socketio::ManagerOptions&)>;

    struct Services {
        IPopups* popups = nullptr;
        INavigation* navigation = nullptr;
        IGameAnalytics* analytics = nullptr;
        // Builds the connection; tests hand in one over a scripted engine.
        ManagerFactory managerFactory;
        // Socket server address and Engine.IO path (settings).
        std::string socketUrl;
        std::string socketPath = "/socket.io/";
        // This profile's seat secret, sent as the handshake auth {"seat": …} so the server binds
        // the player's seat to this device; empty (or none) sends no auth. Never logged. Asked
        // when a connection is built: it may wait for the device's identity to be on disk.
        std::function<std::string()> seatSecret;
        // How long the first connection may keep failing under the loader before the player is
        // told and given the way out.
        int connectGiveUpMs = CONNECT_GIVE_UP_MS;
    };

    // Error packet code of a connection refused because the seat belongs to another device.
    static constexpr int SEAT_TAKEN_CODE = 409;
    static constexpr int CONNECT_GIVE_UP_MS = 20000;
    // The reason the socket layer gives for a failure of certificate verification.
    static constexpr const char* TLS_FAILURE = "tls error";

    SocketHandlerManager();
    ~SocketHandlerManager() override;
    void SetServices(Services services);

    void CreateRootSocket();
    void SetRootListeners();
    void DisconnectRootAndCloseSocket();
    void ClearCurrentSID() { _currentSID.clear(); }
    bool CheckSocketConnection() const;
    const std::string& CurrentSID() const { return _currentSID; }
    // The last room link the server sent on this connection: its PIN and address (empty: none).
    const std::string& RoomLinkPin() const { return _roomLinkPin; }
    const std::string& RoomLinkUrl() const { return _roomLinkUrl; }

    void EmitDataOnRoot(EmitType eventName, const std::optional<nlohmann::ordered_json>& requestParams) override;
    void EmitDataOnSocket(socketio::Socket* socket, EmitType eventName,
                          const std::optional<nlohmann::ordered_json>& requestParams);

    // The object of a Socket.IO error packet, handled by its "code".
    void HandleServerError(const SocketJson& error);
    // A connection that cannot be made: logged, the loader hidden and the error popup shown,
    // whose Close leads to the player-entry screen. Once per connection.
    void ShowConnectionFailed(const std::string& why);
    engine::Routine LeaveBattleRoutine();
    void CustomSocketLog(const std::string& eventName, const std::string& message);

    // The connection options CreateRootSocket uses (exposed for tests and diagnostics).
    socketio::ManagerOptions BuildOptions() const;

    // Listener bodies, one per server event; public so tests can drive them with payloads.
    void OnConnectAck(const std::string& sid);
    void OnConnectData(const SocketJson& args);
    void OnCreateBattle(const SocketJson& args);
    void OnJoinBattleEvent(const SocketJson& args);
    void OnErrorRoomNotFound();
    void OnPlayerJoined(const SocketJson& args);
    void OnRejoinLobby(const SocketJson& args);
    void OnStartBattle(const SocketJson& args);
    void OnQuestion(const SocketJson& args);
    void OnVotesCasted(const SocketJson& args);
    void OnResult(const SocketJson& args);
    void OnBattleComplete(const SocketJson& args);
    void OnReconnectionData(const SocketJson& args);
    void OnPlayerDisconnected(const SocketJson& args);
    void OnPlayerLeftEvent(const SocketJson& args);
    void OnHostChangedEvent(const SocketJson& args);
    void OnPlayerReconnected(const SocketJson& args);

    // The error code of "the host removed you from this room".
    static constexpr int REMOVED_BY_HOST_CODE = 423;
    void OnJoinLinkEvent(const SocketJson& args);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::unique_ptr<socketio::LogRateLimit> _warnings;
    void TakeQuestion(const SocketModels::Questions& question, bool full);
    void AddMissingPlayers(const SocketModels::JoinedPlayers& players);
    void HideNoInternet();
    // Stores a host id named by the server; on a change raises OnHostChanged and, unless this
    // phone is the new host or `quiet`, shows who hosts now.
    void TakeHost(const std::string& owner, bool quiet);
    // The "Waiting for <host>…" banner shows while a result is out and the host is away.
    void UpdateHostWaiting();
    void SetResultOut(bool out);
    void OnConnectFailure(const SocketJson& error);
    void OnConnectGiveUp();

    Services _services;
    std::unique_ptr<socketio::Manager> _manager;
    socketio::Socket* _root = nullptr;
    std::string _currentSID;
    bool _resultOut = false;        // a result (or the reconnection's "already shown") is on screen
    bool _resultArrivedShown = false; // the result-arrived overlay is up
    std::string _roomLinkPin, _roomLinkUrl;
    std::unique_ptr<QTimer> _giveUp;
    bool _connectionFailedShown = false;
};
