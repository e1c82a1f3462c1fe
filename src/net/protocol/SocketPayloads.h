#pragma once

#include "net/protocol/SerializationExtensions.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The object payloads the client sends, with their keys in the order the server documents.
// ordered_json keeps that order when the payload is written (a plain nlohmann::json would sort
// the keys).
namespace SocketPayloads {

// "createBattle": all values text.
nlohmann::ordered_json CreateBattle(const std::string& name, const std::string& profile, const std::string& lang,
                                    const std::string& level, const std::string& theme);

// "joinBattle": all values text; roomCode is the PIN as typed.
nlohmann::ordered_json JoinBattle(const std::string& name, const std::string& profile, const std::string& roomCode,
                                  const std::string& lang);

// "answer": "queNo" as decimal text (not a JSON number), "votedTo" text, and "location" always
// present: JSON null for anonymous and exposed questions, {"x","y"} for a battle tap.
nlohmann::ordered_json Answer(std::int32_t queNo, const std::string& votedTo, std::optional<Vector2Data> location);

// "kickPlayer": the host removes the player with that id from the lobby.
nlohmann::ordered_json KickPlayer(const std::string& userId);

// {"x": .., "y": ..}. Each float is written in its shortest form that reads back to the same
// 32-bit value; a non-finite component (JSON has none) is written as 0.
nlohmann::ordered_json ToJson(const Vector2Data& vector);
// The nearest double that prints as the float's shortest decimal form (0.1f -> 0.1).
double ToJsonNumber(float value);

// Compact JSON text; text that is not valid UTF-8 is replaced rather than thrown on.
std::string ToWireText(const nlohmann::ordered_json& payload);

} // namespace SocketPayloads
