#pragma once

#include "net/protocol/JsonDecode.h"
#include "net/protocol/OrderedMap.h"
#include "net/protocol/SerializationExtensions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records the server's socket payloads decode into. Field names are the JSON keys exactly;
// decode with protocol::DecodeText<SocketModels::Result>(text) or DecodeJson<...>(json) (see
// JsonDecode.h for the rules). A missing key leaves its field empty.
class SocketModels {
public:
    SocketModels() = delete;

    // A JSON object used as a dictionary, in the server's key order.
    template <class V>
    using Map = protocol::OrderedMap<V>;

    // One player of a join or rejoin payload; the map key is the player id.
    struct UserData {
        std::string name;
        std::string profile;
        bool operator==(const UserData&) const = default;
    };

    // "joinBattle", "rejoinLobby".
    struct JoinedPlayers {
        std::int32_t count = 0;
        Map<UserData> users;
        std::string owner; // the host's id; empty from a server that does not send it
        bool operator==(const JoinedPlayers&) const = default;
    };

    struct AvailUserData {
        std::string name;
        std::string profile;
        bool operator==(const AvailUserData&) const = default;
    };

    // The server's "startBattle".
    struct AvailPlayers {
        std::string owner;
        std::int32_t totalQuestions = 0;
        std::int32_t count = 0;
        std::int32_t timeLimitPerQue = 0; // milliseconds
        Map<AvailUserData> users;
        bool operator==(const AvailPlayers&) const = default;
    };

    // "question", and the current question of "reconnectionData".
    struct Questions {
        std::string startedAt;            // Unix milliseconds as decimal text
        std::int32_t id = 0;
        std::int32_t type = 0;            // 1 anonymous, 2 exposed, 3 battle
        std::int32_t queNo = 0;
        Map<std::string> que;             // language code -> text
        std::vector<std::string> players; // the battle pair
        bool operator==(const Questions&) const = default;
    };

    struct Votes {
        std::string userId;
        std::optional<Vector2Data> location; // battle questions only
        bool operator==(const Votes&) const = default;
    };

    struct Users {
        std::string id;
        std::string name;
        std::string profile;
        std::vector<Votes> votes;
        std::int32_t voteCount = 0;
        bool operator==(const Users&) const = default;
    };

    // "result".
    struct Result {
        std::string winner;
        std::int32_t totalVotes = 0;
        std::vector<Users> users;
        bool operator==(const Result&) const = default;
    };

    // "votesCasted".
    struct VoteCasted {
        std::optional<Vector2Data> location; // battle questions only
        std::string votedTo;
        std::string userId;
        bool operator==(const VoteCasted&) const = default;
    };

    // One award of "battleComplete" (an array of these).
    struct CeremonyDataObject {
        Map<std::string> que; // language code -> text
        std::string userId;
        std::int32_t totalVotes = 0;
        std::int32_t userVotes = 0;
        std::int32_t position = 0; // 1 winner, 2 and 3 runners-up
        bool operator==(const CeremonyDataObject&) const = default;
    };

    // An answer already given, inside "reconnectionData".
    struct AnswerObject {
        std::optional<Vector2Data> location;
        std::string votedTo;
        std::string userId;
        bool operator==(const AnswerObject&) const = default;
    };

    // "reconnectionData".
    struct ReconnectDataObject {
        bool isResultShown = false;
        std::string host;
        std::optional<Questions> que; // present while the result is not shown
        std::vector<AnswerObject> ans;
        bool operator==(const ReconnectDataObject&) const = default;
    };

    // "playerLeft".
    struct PlayerLeftData {
        std::string leftUser;
        bool isOwner = false;
        bool operator==(const PlayerLeftData&) const = default;
    };

    // "hostChanged": another player hosts the room from now on.
    struct HostChangedData {
        std::string owner;
        bool operator==(const HostChangedData&) const = default;
    };

    // The object of a Socket.IO error packet.
    struct ErrorData {
        std::int32_t code = 0;
        std::string message;
        bool operator==(const ErrorData&) const = default;
    };
};
