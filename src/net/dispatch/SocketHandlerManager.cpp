/*
 * Turns the events of one Socket.IO connection into changes of the shared game state, calls to
 * screens and popups, and static events that other code can listen to. CreateRootSocket builds a
 * connection from the services, puts the listeners on its root socket and starts a give-up timer.
 * A listener with a payload checks or decodes the first argument, drops what does not fit, stores
 * the rest in DataManager or GameManager, and then navigates or raises its event. Who hosts,
 * whether the host is away and whether a result is out are shared between the listeners, and the
 * waiting notice is worked out from them. SetServices has to come before CreateRootSocket, because
 * the address, factory and ports are read from the services.
 */
#include "net/dispatch/SocketHandlerManager.h"

#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"
#include "app/core/JoinLink.h"
#include "app/core/PreferenceHelper.h"
#include "engine/core/Waits.h"
#include "net/socketio/LogRateLimit.h"
#include "net/socketio/Manager.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/ports/IGameAnalytics.h"
#include "state/ports/INavigation.h"
#include "state/ports/IPopups.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>

namespace {

// Warnings of the socket layer and of payloads that do not decode are always written (the
// "whovote.socketio" category, on at warning level even in a shipped build), rate-limited so a
// flood cannot fill the disk. Info lines go through CustomLog, which a shipped build compiles out.
std::unique_ptr<socketio::LogRateLimit> MakeSocketWarnings() {
    // The sink behind the limiter: warnings go to the logging category, info to CustomLog, and a
    // message of another level is written nowhere.
    return std::make_unique<socketio::LogRateLimit>(
        [](socketio::LogLevel level, std::string_view message) {
            // A string_view need not end in a zero byte, so the size is passed along with the
            // pointer.
            const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
            if (level == socketio::LogLevel::Warning) qCWarning(lcSocketIo).noquote() << SocketHandlerManager::TAG << text;
            else if (level == socketio::LogLevel::Info) CustomLog::Log(SocketHandlerManager::TAG, message);
        },
        socketio::LogRateLimit::Options{});
}

// The live manager's limiter; the process-wide one only before any manager exists.
socketio::LogRateLimit& SocketWarnings() {
    if (SocketHandlerManager::Instance) return SocketHandlerManager::Instance->Warnings();
    // Built on first use and kept until the process ends. It also serves once a manager has
    // cleared Instance, so a late message still has somewhere to go.
    static const std::unique_ptr<socketio::LogRateLimit> early = MakeSocketWarnings();
    return *early;
}

void SocketWarning(const std::string& message) { SocketWarnings().Write(socketio::LogLevel::Warning, message); }

// True for an empty text as well as for one of white space alone: "" and " \t" are blank, " a" is
// not.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// The first argument of an event, or null when it has none.
template <class Json>
const Json& FirstArg(const Json& args) {
    // Static, so the reference handed back stays valid after the call. An empty array, or
    // arguments that are no array, give this null, which then fails the callers' type checks.
    // Otherwise the reference points into `args` and must not outlive it.
    static const Json null;
    return args.is_array() && !args.empty() ? args[0] : null;
}

std::string FormatTime(DataManager::TimePoint t) {
    // The "none" mark is a sentinel and not a moment, so it is caught before the conversion to a
    // date.
    if (t == DataManager::RECONNECTION_TIME_NONE) return "none";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// The event name serves only the warning text. On a failed decode the caller gets nullopt and
// returns before it has touched any state, so a bad packet changes nothing.
template <class T, class Json>
std::optional<T> DecodeArg(const std::string& event, const Json& args) {
    auto decoded = protocol::DecodeJson<T>(FirstArg(args));
    if (!decoded) {
        SocketWarning("Dropped \"" + event + "\": " + decoded.Error());
        return std::nullopt;
    }
    return std::move(decoded).Value();
}

} // namespace

// Set in Awake rather than in the constructor, so code that runs between the two still sees null
// or the previous manager.
SocketHandlerManager* SocketHandlerManager::Instance = nullptr;
// The events are static: they can be subscribed to before a manager exists, and they are still
// there after one is destroyed.
engine::Event<> SocketHandlerManager::OnRoomNotFound;
engine::Event<> SocketHandlerManager::OnJoinBattle;
engine::Event<> SocketHandlerManager::OnLobbyRejoin;
engine::Event<> SocketHandlerManager::OnResultArrival;
engine::Event<const std::string&, const std::string&, const std::string&> SocketHandlerManager::OnPlayerJoin;
engine::Event<const std::string&, const std::string&> SocketHandlerManager::OnVoteCasted;
engine::Event<const std::string&, const std::string&, Vector2Data> SocketHandlerManager::OnBattleVoteCasted;
engine::Event<const SocketModels::PlayerLeftData&> SocketHandlerManager::OnPlayerLeft;
engine::Event<> SocketHandlerManager::OnHostChanged;
engine::Event<const std::string&, const std::string&> SocketHandlerManager::OnRoomLink;

// The limiter exists from construction on, before Awake publishes Instance, because SocketWarnings
// goes through Instance to reach it.
SocketHandlerManager::SocketHandlerManager() : _warnings(MakeSocketWarnings()) {}

SocketHandlerManager::~SocketHandlerManager() {
    // Cleared only if it still points here: a newer manager may already have taken the place in
    // its own Awake.
    if (Instance == this) Instance = nullptr;
}

void SocketHandlerManager::Awake() { Instance = this; }

// The order matters. The timer goes first so it cannot call back during the teardown, the root
// pointer is dropped before the manager that owns the socket, and Instance is cleared last so that
// messages logged while the manager closes still reach this limiter.
void SocketHandlerManager::OnDestroy() {
    _giveUp.reset();
    _root = nullptr;
    _manager.reset();
    if (Instance == this) Instance = nullptr;
}

void SocketHandlerManager::SetServices(Services services) { _services = std::move(services); }

// The player id and the seat secret are read at the moment of the call, so a later change of
// either reaches the server only with the next CreateRootSocket.
socketio::ManagerOptions SocketHandlerManager::BuildOptions() const {
    socketio::ManagerOptions options;
    options.address = QUrl(QString::fromStdString(_services.socketUrl));
    options.path = QString::fromStdString(_services.socketPath);
    options.autoConnect = true;
    options.timeoutMs = 60000;
    options.reconnection = true;
    // At one attempt per second this would last some 68 years, so the socket layer does not stop
    // by itself. Telling the player is left to the give-up timer.
    options.reconnectionAttempts = INT_MAX;
    options.reconnectionDelayMs = 1000;
    // The same as the starting delay, which leaves the back-off no room to grow beyond one second.
    options.reconnectionDelayMaxMs = 1000;
    const std::string playerId = DataManager::Instance ? DataManager::Instance->GetCurrentPlayerID() : std::string();
    options.query = {{QStringLiteral("user_id"), QString::fromStdString(playerId)},
                     // Tells the server this client takes "hostChanged", so it may be handed the host role.
                     {QStringLiteral("features"), QStringLiteral("hostChanged")}};
    // Servers that do not know seat secrets ignore the auth payload.
    const std::string seatSecret = _services.seatSecret ? _services.seatSecret() : std::string();
    // Without a secret no auth is set at all, rather than a "seat" with an empty text.
    if (!seatSecret.empty()) options.auth = socketio::Json{{"seat", seatSecret}};
    // Captures nothing and looks the limiter up for each message, so the callback does not depend
    // on this manager still being alive.
    options.log = [](socketio::LogLevel level, std::string_view message) { SocketWarnings().Write(level, message); };
    return options;
}

// Replaces whatever connection there is. The listeners are attached in the same call that makes
// the manager, since autoConnect lets it connect without a further call from here.
void SocketHandlerManager::CreateRootSocket() {
    CustomLog::Log(std::string(TAG) + "Connecting to Socket URL: " + _services.socketUrl);
    if (_manager) {
        // A second Create while a connection lives would leave two sessions for one player.
        CustomLog::LogWarning(TAG, "Closing the previous connection first");
        // This also empties the player list and the stored SID, so the next connect counts as a
        // first one and sends no rejoinBattle.
        DisconnectRootAndCloseSocket();
    }
    const socketio::ManagerOptions options = BuildOptions();
    // A factory among the services takes precedence over the real manager. It may answer null,
    // hence the check that follows.
    _manager = _services.managerFactory ? _services.managerFactory(options)
                                        : std::make_unique<socketio::Manager>(options);
    if (!_manager) {
        CustomLog::LogError(TAG, "No connection could be built");
        return;
    }
    // Points into _manager, so it has to be set to null before _manager is reset.
    _root = &_manager->Root();
    SetRootListeners();
    // Each new connection may report its failure once; see ShowConnectionFailed.
    _connectionFailedShown = false;
    // The timer is made once and reused, as starting a running QTimer restarts it. The lambda's
    // `this` cannot dangle, because this object owns the timer.
    if (!_giveUp) {
        _giveUp = std::make_unique<QTimer>();
        _giveUp->setSingleShot(true);
        QObject::connect(_giveUp.get(), &QTimer::timeout, [this] { OnConnectGiveUp(); });
    }
    // A negative setting becomes 0, which fires as soon as the event loop gets to it.
    _giveUp->start(std::max(0, _services.connectGiveUpMs));
}

void SocketHandlerManager::OnConnectGiveUp() {
    // A stored SID means a connect has succeeded since the last disconnect. A later drop is then a
    // matter for reconnecting and not for this popup.
    if (!_root || _root->Connected() || !IsBlank(_currentSID)) return;
    // Only the player is told: the manager is not closed here, so its attempts go on behind the
    // popup.
    ShowConnectionFailed("no connection to the game server within " + std::to_string(_services.connectGiveUpMs) + " ms");
}

void SocketHandlerManager::OnConnectFailure(const SocketJson& error) {
    // A failed attempt ("message" only, from the socket layer) or the server's error object.
    const bool attemptFailed = error.is_object() && !error.contains("code") && error.contains("message");
    // `attemptFailed` is tested first because indexing a const JSON object needs the key to exist.
    // A certificate failure is reported at once, without waiting for the give-up timer. An object
    // with a "code", such as {"code": 404, "message": "x"}, skips this and goes to
    // HandleServerError.
    if (attemptFailed && error["message"].is_string() && error["message"].template get<std::string>() == TLS_FAILURE) {
        ShowConnectionFailed("the server's certificate did not verify");
        return;
    }
    HandleServerError(error);
}

void SocketHandlerManager::ShowConnectionFailed(const std::string& why) {
    // A latch: with an attempt every second, the same failure would otherwise open the popup again
    // and again. CreateRootSocket releases it.
    if (_connectionFailedShown) return;
    _connectionFailedShown = true;
    if (_giveUp) _giveUp->stop();
    SocketWarning("Connection failed: " + why);
    IPopups* popups = _services.popups;
    if (!popups) return;
    popups->HideLoader();
    // The button is pressed some time later, so the callback reads the services again instead of
    // keeping the `popups` pointer from this call.
    popups->ShowInfoPopup("Something went wrong!", "Close", [this] {
        if (_services.popups) _services.popups->HideInfoPopup();
        if (_services.navigation) _services.navigation->ShowEnterPlayerView();
    });
}

// The handlers hold a bare `this`. They go away with the manager this object owns, or earlier
// through OffAll in DisconnectRootAndCloseSocket.
void SocketHandlerManager::SetRootListeners() {
    if (!_root) return;
    socketio::Socket& root = *_root;
    root.OnConnectError([this](const auto& data) { OnConnectFailure(data); });
    root.OnConnect([this](const std::string& sid) { OnConnectAck(sid); });
    // The reconnect callbacks only log. The rejoin itself is sent from OnConnectAck, which tells a
    // first connect from a later one by the stored SID.
    root.OnReconnectAttempt([](int) { CustomLog::Log(TAG, "Root Reconnecting"); });
    root.OnDisconnect([](const std::string& reason) { CustomLog::Log(std::string(TAG) + "Root Disconnect (" + reason + ")"); });
    root.OnReconnect([](int) { CustomLog::Log(TAG, "Root Reconnect"); });
    // Binds an event name to a member function. The handler gets the whole argument array and
    // picks the first element itself through FirstArg.
    auto on = [&root](const char* name, void (SocketHandlerManager::*handler)(const SocketJson&), SocketHandlerManager* self) {
        root.On(name, [self, handler](const socketio::Event& e) { (self->*handler)(e.args); });
    };
    on("connectData", &SocketHandlerManager::OnConnectData, this);
    on("createBattle", &SocketHandlerManager::OnCreateBattle, this);
    on("joinBattle", &SocketHandlerManager::OnJoinBattleEvent, this);
    // Registered by hand because its handler takes no arguments.
    root.On("errorRoomNotFound", [this](const socketio::Event&) { OnErrorRoomNotFound(); });
    on("onPlayerJoined", &SocketHandlerManager::OnPlayerJoined, this);
    on("rejoinLobby", &SocketHandlerManager::OnRejoinLobby, this);
    on("startBattle", &SocketHandlerManager::OnStartBattle, this);
    on("question", &SocketHandlerManager::OnQuestion, this);
    on("votesCasted", &SocketHandlerManager::OnVotesCasted, this);
    on("result", &SocketHandlerManager::OnResult, this);
    on("battleComplete", &SocketHandlerManager::OnBattleComplete, this);
    on("reconnectionData", &SocketHandlerManager::OnReconnectionData, this);
    on("playerDisconnected", &SocketHandlerManager::OnPlayerDisconnected, this);
    on("playerLeft", &SocketHandlerManager::OnPlayerLeftEvent, this);
    // Additions of the reference server; a server without them simply never sends them.
    on("hostChanged", &SocketHandlerManager::OnHostChangedEvent, this);
    on("playerReconnected", &SocketHandlerManager::OnPlayerReconnected, this);
    on("joinLink", &SocketHandlerManager::OnJoinLinkEvent, this);
}

// Ends the session and forgets what belonged to it: roster, SID, result state and room link. With
// nothing open it still clears that state and skips the closing steps.
void SocketHandlerManager::DisconnectRootAndCloseSocket() {
    CustomLog::Log(std::string(TAG) + "Self Disconnect Initialized");
    if (DataManager::Instance) DataManager::Instance->ClearPlayerList();
    // A blank SID is what makes the next OnConnectAck treat its connect as the first. Left in
    // place, a new session would begin with a rejoin.
    ClearCurrentSID();
    _resultArrivedShown = false;
    SetResultOut(false);
    _roomLinkPin.clear();
    _roomLinkUrl.clear();
    if (_giveUp) _giveUp->stop();
    if (_root) {
        // The listeners come off before the disconnect, so closing on purpose does not run the
        // handlers above.
        _root->OffAll();
        _root->Disconnect();
        _root = nullptr;
    }
    if (_manager) {
        _manager->Close();
        _manager.reset();
    }
}

bool SocketHandlerManager::CheckSocketConnection() const { return _root && _root->Connected(); }

void SocketHandlerManager::EmitDataOnRoot(EmitType eventName, const std::optional<nlohmann::ordered_json>& requestParams) {
    EmitDataOnSocket(_root, eventName, requestParams);
}

// Fire and forget: a missing socket is passed over in silence, an unknown type or a failed send is
// only logged, and the caller is told nothing either way.
void SocketHandlerManager::EmitDataOnSocket(socketio::Socket* socket, EmitType eventName,
                                            const std::optional<nlohmann::ordered_json>& requestParams) {
    if (!socket) return;
    const std::string name(ToEventName(eventName));
    if (name.empty()) {
        CustomLog::LogError(TAG, "Refused to emit an unknown event type");
        return;
    }
    // Without parameters the event goes out with no argument at all, which differs from sending a
    // null.
    const socketio::EmitResult sent = requestParams ? socket->Emit(name, *requestParams) : socket->Emit(name);
    if (!sent) CustomLog::LogWarning(TAG, "Emit of " + name + " not sent: " + sent.message);
}

void SocketHandlerManager::CustomSocketLog(const std::string& eventName, const std::string& message) {
    CustomLog::Log(std::string(TAG) + "Message of Event: " + eventName + "\tMessage: " + message);
}

void SocketHandlerManager::HideNoInternet() {
    if (_services.popups) _services.popups->HideNoInternetPopup();
}

// Does nothing for a blank or unchanged owner, so it can be called with every packet that names
// one. `quiet` suppresses only the popup; OnHostChanged is raised regardless. The waiting notice
// is not refreshed here, so callers follow up with UpdateHostWaiting or SetResultOut where it may
// be showing.
void SocketHandlerManager::TakeHost(const std::string& owner, bool quiet) {
    DataManager* data = DataManager::Instance;
    if (!data || IsBlank(owner)) return;
    const std::string previous = data->GetHostID();
    if (owner == previous) return;
    data->SetHostID(owner);
    // The away mark described the previous host and must not pass to the new one.
    data->SetHostAway(false);
    CustomLog::Log(std::string(TAG) + "Host is now " + owner + " (was " + (previous.empty() ? "unknown" : previous) + ")");
    // A notice needs a known previous host and a new one who is not this player. From "" to "A"
    // there is none; from "A" to "B", player C reads B's name and B sees nothing.
    if (!quiet && !IsBlank(previous) && !data->IsHost() && _services.popups) {
        // The name comes from the roster, so handlers that receive a player list merge it before
        // they call TakeHost.
        if (const PlayerPtr player = data->GetPlayerByID(owner)) _services.popups->ShowHostChanged(player->playerName);
        else CustomLog::LogWarning(TAG, "The new host " + owner + " is not in the roster: no notice");
    }
    OnHostChanged.Invoke();
}

// Change the flag through here, so that the waiting notice follows it.
void SocketHandlerManager::SetResultOut(bool out) {
    _resultOut = out;
    UpdateHostWaiting();
}

// Shows or hides the notice purely from current state, so repeating the call does no harm. It has
// to run after a change to the result flag, the away mark or the host.
void SocketHandlerManager::UpdateHostWaiting() {
    if (!_services.popups) return;
    DataManager* data = DataManager::Instance;
    // The notice needs a result on show, an absent host, another player as host and a roster entry
    // to name. If one of these fails, `host` is null and the notice is hidden.
    const PlayerPtr host = data && _resultOut && data->IsHostAway() && !data->IsHost()
                               ? data->GetPlayerByID(data->GetHostID())
                               : nullptr;
    if (host) _services.popups->ShowHostWaiting(host->playerName);
    else _services.popups->HideHostWaiting();
}

// ---- Listeners ---------------------------------------------------------------------------

void SocketHandlerManager::OnConnectAck(const std::string& sid) {
    if (_giveUp) _giveUp->stop();
    if (_services.popups) _services.popups->HideLoader();
    // Blank means the first connect since the session began. If "a1" arrives first it is merely
    // stored; when "b2" arrives after a drop, "a1" is still here and the rejoin is sent.
    if (IsBlank(_currentSID)) {
        CustomLog::Log(std::string(TAG) + "Current SID Set to : " + sid);
    } else {
        CustomLog::Log(TAG, "Sending Event Rejoin Battle");
        // The pin decides only whether there is a room to return to. The rejoin event itself
        // carries no arguments.
        const std::string pin = DataManager::Instance ? DataManager::Instance->GetRoomPin() : std::string();
        // Straight on the socket: the rejoin handshake is never held back by the network test.
        if (!IsBlank(pin)) EmitDataOnRoot(EmitType::rejoinBattle, std::nullopt);
    }
    if (GameManager::Instance) GameManager::Instance->SetSocketId(sid);
    // Stored last, because the branch above depends on the previous value.
    _currentSID = sid;
}

void SocketHandlerManager::OnConnectData(const SocketJson& args) {
    const auto& n = FirstArg(args);
    // The range is checked in the wider type before narrowing to int: 3000000000 is an integer but
    // does not fit an int, so it is dropped instead of turning into another number. A value
    // written as 4.0 is a floating-point number and is dropped too.
    if (!n.is_number_integer() || n.template get<long long>() < INT_MIN || n.template get<long long>() > INT_MAX) {
        SocketWarning("Dropped \"connectData\": not an integer");
        return;
    }
    const int minPlayers = n.template get<int>();
    CustomLog::Log(TAG, "Min Player Required: " + std::to_string(minPlayers));
    if (GameManager::Instance) GameManager::Instance->SetMinPlayers(minPlayers);
}

void SocketHandlerManager::OnCreateBattle(const SocketJson& args) {
    const auto& code = FirstArg(args);
    if (!code.is_string()) {
        SocketWarning("Dropped \"createBattle\": the room code is not a text");
        return;
    }
    const std::string roomCode = code.template get<std::string>();
    CustomSocketLog("createBattle", roomCode);
    if (_services.popups) _services.popups->HideLoader();
    if (_services.navigation) _services.navigation->ShowJoinGameView(roomCode);
}

// Merges the list into the roster: players already there keep their stored name and profile, and
// nobody is removed.
void SocketHandlerManager::AddMissingPlayers(const SocketModels::JoinedPlayers& players) {
    DataManager* data = DataManager::Instance;
    if (!data) return;
    int leftOut = 0;
    for (const auto& [id, user] : players.users) {
        // Known players are skipped before the limit is checked, so they do not count as left out
        // when the roster is full.
        if (data->GetPlayerByID(id)) continue;
        // The count is read again in each round because AddPlayer raises it. With one place free
        // and three new players, the first is added and leftOut ends at 2.
        if (data->GetPlayerCount() >= DataManager::MAX_ROSTER) {
            ++leftOut;
            continue;
        }
        data->AddPlayer(id, user.name, user.profile);
    }
    // One warning for the whole list, however many players were turned away.
    if (leftOut > 0)
        SocketWarning("The room lists " + std::to_string(leftOut) + " player(s) beyond the " +
                      std::to_string(DataManager::MAX_ROSTER) + " a room holds; left out");
}

void SocketHandlerManager::OnJoinBattleEvent(const SocketJson& args) {
    const auto players = DecodeArg<SocketModels::JoinedPlayers>("joinBattle", args);
    if (!players) return;
    CustomSocketLog("joinBattle", FirstArg(args).dump());
    // The roster is filled before the lobby opens and before the event is raised, so both find the
    // players in place.
    AddMissingPlayers(*players);
    // Quiet, because the host learned on joining is not a change the player needs to hear about.
    TakeHost(players->owner, true);
    if (_services.navigation) _services.navigation->ShowLobbyView();
    OnJoinBattle.Invoke();
}

void SocketHandlerManager::OnErrorRoomNotFound() {
    CustomLog::Log(TAG, "Room Not Found");
    OnRoomNotFound.Invoke();
}

void SocketHandlerManager::OnPlayerJoined(const SocketJson& args) {
    const auto& data = FirstArg(args);
    // Gives the member as a text, or nullopt if it is missing or of another type. `contains` has
    // to come before the index, as a const JSON object must not be indexed by a key it lacks.
    auto text = [&data](const char* key) -> std::optional<std::string> {
        if (!data.is_object() || !data.contains(key) || !data[key].is_string()) return std::nullopt;
        return data[key].template get<std::string>();
    };
    const auto id = text("id"), name = text("name"), profile = text("profile");
    if (!id || !name || !profile) {
        SocketWarning("Dropped \"onPlayerJoined\" without id, name and profile texts");
        return;
    }
    CustomLog::Log(std::string(TAG) + "Player Who Joined is:\nID: " + *id + ", Name: " + *name + ", Profile: " + *profile);
    // Into the roster whatever is on screen: a join during the PIN reveal, or while no lobby
    // listens, must not be lost. The lobby shows what it finds in the roster when it opens.
    if (DataManager* store = DataManager::Instance)
        if (!store->GetPlayerByID(*id)) store->AddPlayer(*id, *name, *profile);
    // Raised even when the player was already in the roster, so listeners have to cope with the
    // same id twice.
    OnPlayerJoin.Invoke(*id, *name, *profile);
}

void SocketHandlerManager::OnRejoinLobby(const SocketJson& args) {
    const auto players = DecodeArg<SocketModels::JoinedPlayers>("rejoinLobby", args);
    if (!players) return;
    CustomLog::Log(std::string(TAG) + "Rejoined Lobby with total players: " + std::to_string(players->count));
    AddMissingPlayers(*players);
    // The server says again when the host is away; who hosts may have changed meanwhile.
    if (DataManager::Instance) DataManager::Instance->SetHostAway(false);
    // Not quiet: the host may have changed while this player was away. The away mark is cleared
    // separately above, because TakeHost returns early when the owner is the same.
    TakeHost(players->owner, false);
    if (_services.navigation) _services.navigation->ShowLobbyView();
    OnLobbyRejoin.Invoke();
}

void SocketHandlerManager::OnStartBattle(const SocketJson& args) {
    const auto battle = DecodeArg<SocketModels::AvailPlayers>("startBattle", args);
    if (!battle) return;
    CustomSocketLog("startBattle", FirstArg(args).dump());
    if (DataManager* data = DataManager::Instance) {
        // Written directly and not through TakeHost, so the start of a battle gives neither a host
        // notice nor OnHostChanged.
        data->SetHostID(battle->owner);
        data->SetTotalQuestions(battle->totalQuestions);
    }
    // The packet's figure is a thousand times the one GameManager keeps: 30000 is passed on as 30.
    if (GameManager::Instance) GameManager::Instance->SetTimeLimitPerQuestion(battle->timeLimitPerQue / 1000);
    if (DataManager* data = DataManager::Instance) {
        data->WriteDataToLog("\n----------------------------------------------------\n=====>  Start Battle with RoomID: " +
                             data->GetRoomPin() +
                             "  <=====\n----------------------------------------------------\n");
    }
    if (_services.analytics) _services.analytics->SendGameEnterEvent();
}

// Shared by a fresh question (`full`) and by one restored after a reconnection. Only a fresh one
// wipes the traces of a reconnection; for a restored one they must survive, since
// OnReconnectionData has just stamped the time that OnResult reads.
void SocketHandlerManager::TakeQuestion(const SocketModels::Questions& question, bool full) {
    HideNoInternet();
    // A running question means no result is out, which also takes down the notice about waiting
    // for the host.
    SetResultOut(false);
    if (full) {
        _resultArrivedShown = false;
        if (_services.popups) _services.popups->HideResultArrived();
        if (GameManager::Instance) GameManager::Instance->SetReconAnswerData(std::nullopt);
        DataManager::reconnectionTime = DataManager::RECONNECTION_TIME_NONE;
        CustomLog::Log(std::string(TAG) + "ReconTimeSetTo: " + FormatTime(DataManager::reconnectionTime));
        CustomLog::Log(std::string(TAG) + "Received Question at " +
                       QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString());
    }
    const std::string lang = PreferenceHelper::GetInstance().GetLanguage();
    const std::string* found = question.que.Find(lang);
    // A missing translation and a blank one are treated alike: the player gets a text naming the
    // language instead of an empty question.
    const std::string text = found && !IsBlank(*found) ? *found : "Question not available for language: " + lang;
    if (DataManager* data = DataManager::Instance)
        data->SetQuestionData(question.queNo, text, question.startedAt, question.players);
    // The question is already stored at this point, so the screen opened below can read it.
    // Without navigation the data is kept all the same.
    if (!_services.navigation) return;
    switch (question.type) {
    case 3: _services.navigation->ShowBattleMode(); break;
    case 2: _services.navigation->ShowExposedMode(); break;
    case 1: _services.navigation->ShowAnonymousMode(); break;
    // The question has been stored, but the current screen stays.
    default: CustomLog::LogWarning(TAG, "Question of unknown type " + std::to_string(question.type) + ": no screen"); break;
    }
}

void SocketHandlerManager::OnQuestion(const SocketJson& args) {
    const auto question = DecodeArg<SocketModels::Questions>("question", args);
    if (!question) return;
    TakeQuestion(*question, true);
}

void SocketHandlerManager::OnVotesCasted(const SocketJson& args) {
    const auto vote = DecodeArg<SocketModels::VoteCasted>("votesCasted", args);
    if (!vote) return;
    DataManager* data = DataManager::Instance;
    // Both ends of the vote must be in the roster, so listeners can look up either player.
    if (!data || !data->GetPlayerByID(vote->userId) || !data->GetPlayerByID(vote->votedTo)) {
        CustomLog::LogWarning(TAG, "Vote from or for a player not in the room: " + vote->userId + " -> " + vote->votedTo);
        return;
    }
    // The location decides the event, and exactly one of the two is raised: a vote with a position
    // goes to OnBattleVoteCasted, one without to OnVoteCasted.
    if (vote->location) OnBattleVoteCasted.Invoke(vote->userId, vote->votedTo, *vote->location);
    else OnVoteCasted.Invoke(vote->userId, vote->votedTo);
}

void SocketHandlerManager::OnResult(const SocketJson& args) {
    const auto result = DecodeArg<SocketModels::Result>("result", args);
    if (!result) return;
    HideNoInternet();
    // Set by OnReconnectionData and cleared by the next fresh question, so the time is logged only
    // when the result follows a reconnection.
    if (DataManager::reconnectionTime != DataManager::RECONNECTION_TIME_NONE) {
        const auto since = std::chrono::system_clock::now() - DataManager::reconnectionTime;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        CustomLog::Log(std::string(TAG) + "Result Arrived in Time: " + std::to_string(ms % 1000));
    }
    if (DataManager* data = DataManager::Instance) data->SetResultData(result->winner, result->totalVotes, result->users);
    // Comes after the result is stored and before listeners hear of it. If the host was already
    // away, the waiting notice appears here.
    SetResultOut(true);
    OnResultArrival.Invoke();
}

void SocketHandlerManager::OnBattleComplete(const SocketJson& args) {
    const auto awards = DecodeArg<std::vector<SocketModels::CeremonyDataObject>>("battleComplete", args);
    if (!awards) return;
    HideNoInternet();
    SetResultOut(false);
    CustomLog::Log(TAG, "Battle Over Show Ceremony Screen");
    if (_services.analytics) _services.analytics->SendGameCompleteEvent();
    // Without awards there is no ceremony to show, so the game goes straight to the game over
    // screen. The completion has been reported to analytics either way.
    if (awards->empty()) {
        if (_services.navigation) _services.navigation->ShowGameOverView();
        return;
    }
    // Stored before the ceremony view opens, so that the view has its data.
    if (DataManager::Instance) DataManager::Instance->SetCeremonyData(*awards);
    if (_services.navigation) _services.navigation->ShowCeremonyView();
}

void SocketHandlerManager::OnReconnectionData(const SocketJson& args) {
    const auto data = DecodeArg<SocketModels::ReconnectDataObject>("reconnectionData", args);
    if (!data) return;
    HideNoInternet();
    // Marks the start of the restored round. OnResult measures from it, and the next fresh
    // question sets it back to none.
    DataManager::reconnectionTime = std::chrono::system_clock::now();
    CustomLog::Log(std::string(TAG) + "Event Received at Time: " + FormatTime(DataManager::reconnectionTime));
    CustomLog::Log(std::string(TAG) + "Socket ID while Reconnection Data Received: " + _currentSID);
    // As on a lobby rejoin: the server repeats that the host is away, and names the host.
    if (DataManager::Instance) DataManager::Instance->SetHostAway(false);
    // The host is settled before SetResultOut, which decides on the waiting notice from who hosts
    // and whether they are away.
    TakeHost(data->host, false);
    SetResultOut(data->isResultShown);
    // With a result already out there is no question to restore. The host gets a button that asks
    // for the next question, and everyone else gets the result notice and waits.
    if (data->isResultShown) {
        DataManager* store = DataManager::Instance;
        if (store && store->IsHost()) {
            CustomLog::Log(TAG, "Result arrived and I am host");
            if (_services.popups) {
                _services.popups->ShowInfoPopup("Reconnected!, Tap on continue to proceed", "Continue", [this] {
                    if (_services.popups) _services.popups->HideInfoPopup();
                    // Straight on the socket, like the rejoin handshake.
                    EmitDataOnRoot(EmitType::changeQuestion, std::nullopt);
                });
            }
        } else {
            CustomLog::Log(TAG, "Result arrived and I am not host");
            // Remembered so that OnHostChangedEvent can swap this notice for the host's button if
            // this player becomes host meanwhile.
            _resultArrivedShown = true;
            if (_services.popups) _services.popups->ShowResultArrived();
        }
        return;
    }
    CustomLog::Log(TAG, "Result did not arrived");
    if (!data->que) {
        CustomLog::LogWarning(TAG, "\"reconnectionData\" without the running question: nothing to show");
        return;
    }
    // Not `full`, which keeps the reconnection time stamped above.
    TakeQuestion(*data->que, false);
    // An empty answer set leaves GameManager's data as it is; the next fresh question clears it.
    if (!data->ans.empty() && GameManager::Instance) GameManager::Instance->SetReconAnswerData(data->ans);
}

void SocketHandlerManager::OnPlayerDisconnected(const SocketJson& args) {
    CustomLog::Log(TAG, "Event Received");
    const auto& id = FirstArg(args);
    DataManager* data = DataManager::Instance;
    if (!id.is_string() || !data) return;
    // Only the absence of the host holds up the others, so other players' disconnects are ignored,
    // as is one that names this player as host.
    if (id.template get<std::string>() != data->GetHostID() || data->IsHost()) return;
    data->SetHostAway(true);
    // While a question is running this shows nothing, as no result is out. The away mark stays,
    // and the notice appears once OnResult calls SetResultOut.
    UpdateHostWaiting();
}

void SocketHandlerManager::OnPlayerReconnected(const SocketJson& args) {
    const auto& id = FirstArg(args);
    DataManager* data = DataManager::Instance;
    if (!id.is_string()) {
        CustomLog::LogWarning(TAG, "Dropped \"playerReconnected\": the id is not a text: " + id.dump());
        return;
    }
    CustomSocketLog("playerReconnected", id.template get<std::string>());
    // The counterpart of OnPlayerDisconnected: only the current host's return lifts the mark.
    if (!data || id.template get<std::string>() != data->GetHostID()) return;
    data->SetHostAway(false);
    UpdateHostWaiting();
}

void SocketHandlerManager::OnHostChangedEvent(const SocketJson& args) {
    const auto changed = DecodeArg<SocketModels::HostChangedData>("hostChanged", args);
    if (!changed) return;
    if (IsBlank(changed->owner)) {
        CustomLog::LogWarning(TAG, "Dropped \"hostChanged\" without an owner");
        return;
    }
    CustomSocketLog("hostChanged", changed->owner);
    // Cleared here as well as in TakeHost, which returns early when the named owner is already the
    // host.
    if (DataManager::Instance) DataManager::Instance->SetHostAway(false);
    TakeHost(changed->owner, false);
    // Has to follow TakeHost, because the notice depends on the new host's id.
    UpdateHostWaiting();
    DataManager* data = DataManager::Instance;
    // Back into a result that was already shown, and now the one to move on: the host's way
    // of coming back applies.
    if (data && data->IsHost() && _resultArrivedShown && _services.popups) {
        // Reset before the popup opens, so a second hostChanged does not open it again.
        _resultArrivedShown = false;
        _services.popups->HideResultArrived();
        _services.popups->ShowInfoPopup("Reconnected!, Tap on continue to proceed", "Continue", [this] {
            if (_services.popups) _services.popups->HideInfoPopup();
            EmitDataOnRoot(EmitType::changeQuestion, std::nullopt);
        });
    }
}

void SocketHandlerManager::OnPlayerLeftEvent(const SocketJson& args) {
    const auto left = DecodeArg<SocketModels::PlayerLeftData>("playerLeft", args);
    if (!left) return;
    CustomLog::Log(TAG, "if it's host then game will get over");
    DataManager* data = DataManager::Instance;
    // Looked up before the event is raised, because its listeners may change the roster and the
    // name is still needed below.
    const PlayerPtr player = data ? data->GetPlayerByID(left->leftUser) : nullptr;
    // Raised for an unknown player too; the steps after it need a roster entry.
    OnPlayerLeft.Invoke(*left);
    if (!player) return;
    CustomLog::Log(std::string(TAG) + "Player Left from Socket " + player->playerName + " and Owner: " +
                   (left->isOwner ? "True" : "False"));
    if (_services.analytics) _services.analytics->SendGameExitEvent();
    // With the host gone for good there is nobody to wait for, so the notice comes down.
    if (left->isOwner) SetResultOut(false);
    if (left->isOwner && _services.popups) {
        // Clears the other popups and the loader first, so the message about the ended game is the
        // one left showing.
        _services.popups->HideInfoPopup();
        _resultArrivedShown = false;
        _services.popups->HideResultArrived();
        _services.popups->HideLoader();
        _services.popups->ShowInfoPopup("SomeoneLeftGame", "Close", [this] {
            if (_services.popups) _services.popups->HideInfoPopup();
            if (_services.navigation) _services.navigation->ShowEnterPlayerView();
        });
    }
}

// ---- Errors ----------------------------------------------------------------------------------

void SocketHandlerManager::HandleServerError(const SocketJson& error) {
    // Any failure here is swallowed: an error about an error shows nothing.
    try {
        // Also receives failed connection attempts that were not certificate failures, so the
        // shape of `error` is not a given and an undecodable one ends with a warning.
        const auto decoded = protocol::DecodeJson<SocketModels::ErrorData>(error);
        if (!decoded) {
            SocketWarning("Undecodable error packet: " + decoded.Error());
            return;
        }
        const int code = decoded->code;
        CustomLog::Log(std::string(TAG) + "Server error " + std::to_string(code) + ": " + decoded->message);
        // These two codes are logged and otherwise ignored: no popup opens, and the loader is left
        // alone.
        if (code == 0 || code == -5152) return;
        IPopups* popups = _services.popups;
        if (!popups) return;
        // Whatever request the loader waited for has failed: the popup is the answer.
        popups->HideLoader();
        // Handled before the general message, and it ends the result state so that no waiting
        // notice stays behind the popup.
        if (code == REMOVED_BY_HOST_CODE) {
            HideNoInternet();
            SetResultOut(false);
            popups->ShowInfoPopup("KICKED_BY_HOST", "Close", [this] {
                if (_services.popups) _services.popups->HideInfoPopup();
                if (_services.navigation) _services.navigation->ShowEnterPlayerView();
            });
            return;
        }
        if (code == 404) {
            HideNoInternet();
            DataManager* data = DataManager::Instance;
            // Decides what the Close button does: the host also sends leaveBattle through
            // LeaveBattleRoutine, while the others go straight back to the entry screen.
            const bool host = data && data->GetCurrentPlayerID() == data->GetHostID();
            if (host) {
                popups->ShowInfoPopup("BattleFinishHost", "Close", [this] { StartRoutine(LeaveBattleRoutine()); });
            } else {
                popups->ShowInfoPopup("BattleFinishLast", "Close", [this] {
                    if (_services.popups) _services.popups->HideInfoPopup();
                    if (_services.navigation) _services.navigation->ShowEnterPlayerView();
                });
            }
            return;
        }
        // The seat is held by this player on another device: say so, rather than "went wrong".
        const char* message = code == SEAT_TAKEN_CODE ? "SEAT_TAKEN" : "Something went wrong!";
        popups->ShowInfoPopup(message, "Close", [this] {
            if (_services.popups) _services.popups->HideInfoPopup();
            if (_services.navigation) _services.navigation->ShowEnterPlayerView();
        });
    } catch (const std::exception& e) {
        CustomLog::LogWarning(TAG, std::string("Error packet handling failed: ") + e.what());
    }
}

// Sends leaveBattle first, then keeps the popup up for half a second before changing the screen.
// The services are checked after the wait, because they may have changed during it.
engine::Routine SocketHandlerManager::LeaveBattleRoutine() {
    if (GameManager::Instance) GameManager::Instance->EmitSocketEvent(EmitType::leaveBattle);
    co_await engine::WaitForSeconds(0.5);
    if (_services.popups) _services.popups->HideInfoPopup();
    if (_services.navigation) _services.navigation->ShowEnterPlayerView();
}

void SocketHandlerManager::OnJoinLinkEvent(const SocketJson& args) {
    // {pin, url}: the url is shown to other people as a QR code, so it must be a room link
    // of the same room, checked like any link from outside.
    const auto& arg = FirstArg(args);
    // Presence and type are tested for both keys before either is read, so the conversions below
    // cannot throw.
    if (!arg.is_object() || !arg.contains("pin") || !arg["pin"].is_string() || !arg.contains("url") ||
        !arg["url"].is_string()) {
        // The payload is cut to 200 characters, so an oversized one cannot swell the log.
        CustomLog::LogWarning(TAG, "Dropped \"joinLink\": not {pin, url} texts: " + arg.dump().substr(0, 200));
        return;
    }
    const std::string pin = arg["pin"].template get<std::string>();
    const std::string url = arg["url"].template get<std::string>();
    const JoinLink::Parsed link = JoinLink::Parse(url);
    // All three must hold: the link parses, it names the same room as `pin`, and it starts with
    // "http". Calling rfind from position 0 tests the prefix alone, so "https" passes as well,
    // while a link with an app's own scheme is dropped.
    if (!link.ok() || link.pin != pin || url.rfind("http", 0) != 0) {
        CustomLog::LogWarning(TAG, "Dropped \"joinLink\": not a web link of room " + pin.substr(0, 16));
        return;
    }
    CustomSocketLog("joinLink", url);
    // Kept before the event is raised, and held until DisconnectRootAndCloseSocket clears both, so
    // pin and url always belong together.
    _roomLinkPin = pin;
    _roomLinkUrl = url;
    OnRoomLink.Invoke(pin, url);
}
