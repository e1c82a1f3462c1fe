#pragma once

#include "net/protocol/EmitType.h"

#include <nlohmann/json.hpp>
#include <optional>

// Sends one client event on the game's socket (SocketHandlerManager implements it).
class ISocketEmitter {
public:
    virtual ~ISocketEmitter() = default;
    virtual void EmitDataOnRoot(EmitType eventName, const std::optional<nlohmann::ordered_json>& requestParams) = 0;
};
