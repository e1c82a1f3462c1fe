/*
 * Builds the JSON objects the client sends and turns them into text. The builders start from an
 * empty ordered object and add keys one by one, so the order of the assignments is the order on
 * the wire. Coordinates pass through ToJson and ToJsonNumber, and ToWireText writes the finished
 * payload.
 */
#include "net/protocol/SocketPayloads.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace SocketPayloads {

nlohmann::ordered_json CreateBattle(const std::string& name, const std::string& profile, const std::string& lang,
                                    const std::string& level, const std::string& theme) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["name"] = name;
    payload["profile"] = profile;
    payload["lang"] = lang;
    payload["level"] = level;
    payload["theme"] = theme;
    return payload;
}

nlohmann::ordered_json JoinBattle(const std::string& name, const std::string& profile, const std::string& roomCode,
                                  const std::string& lang) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["name"] = name;
    payload["profile"] = profile;
    payload["room_code"] = roomCode;
    payload["lang"] = lang;
    return payload;
}

nlohmann::ordered_json Answer(std::int32_t queNo, const std::string& votedTo, std::optional<Vector2Data> location) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["queNo"] = std::to_string(queNo);
    payload["votedTo"] = votedTo;
    // A tap at (0, 0) still goes out as an object; only an empty optional gives null.
    payload["location"] = location ? ToJson(*location) : nlohmann::ordered_json(nullptr);
    return payload;
}

nlohmann::ordered_json KickPlayer(const std::string& userId) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["userId"] = userId;
    return payload;
}

double ToJsonNumber(float value) {
    if (!std::isfinite(value)) return 0.0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc{}) return static_cast<double>(value);
    double out = 0;
    // to_chars writes no terminator, so result.ptr marks where the text ends.
    if (std::from_chars(buffer, result.ptr, out).ec != std::errc{}) return static_cast<double>(value);
    return out;
}

nlohmann::ordered_json ToJson(const Vector2Data& vector) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["x"] = ToJsonNumber(vector.x);
    out["y"] = ToJsonNumber(vector.y);
    return out;
}

std::string ToWireText(const nlohmann::ordered_json& payload) {
    return payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace SocketPayloads
