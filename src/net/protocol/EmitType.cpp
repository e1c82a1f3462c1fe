/*
 * Converts event values to wire names and back by scanning one shared table, so a pair added there
 * works both ways.
 */
#include "net/protocol/EmitType.h"

#include <array>
#include <utility>

namespace {
// A new enumerator needs its own pair and a larger count; without them ToEventName gives empty
// text for it.
constexpr std::array<std::pair<EmitType, std::string_view>, 8> kNames{{
    {EmitType::createBattle, "createBattle"},
    {EmitType::joinBattle, "joinBattle"},
    {EmitType::startBattle, "startBattle"},
    {EmitType::changeQuestion, "changeQuestion"},
    {EmitType::answer, "answer"},
    {EmitType::leaveBattle, "leaveBattle"},
    {EmitType::rejoinBattle, "rejoinBattle"},
    {EmitType::kickPlayer, "kickPlayer"},
}};
} // namespace

std::string_view ToEventName(EmitType type) {
    for (const auto& [value, name] : kNames)
        if (value == type) return name;
    return {};
}

std::optional<EmitType> EmitTypeFromEventName(std::string_view name) {
    for (const auto& [value, text] : kNames)
        if (text == name) return value;
    return std::nullopt;
}
