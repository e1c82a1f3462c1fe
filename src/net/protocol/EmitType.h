#pragma once

#include <optional>
#include <string_view>

// The events the client sends. The event name on the wire is the enumerator's name exactly.
enum class EmitType {
    createBattle = 0,
    joinBattle = 1,
    startBattle = 2,
    changeQuestion = 3,
    answer = 4,
    leaveBattle = 5,
    rejoinBattle = 6,
    kickPlayer = 7, // the host removes a player from the lobby
};

// "createBattle", "joinBattle", ...; "" for a value outside the enumeration.
std::string_view ToEventName(EmitType type);
// Case-sensitive, as the server reads it.
std::optional<EmitType> EmitTypeFromEventName(std::string_view name);
