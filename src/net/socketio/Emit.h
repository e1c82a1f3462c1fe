#pragma once

#include <string>

namespace socketio {

enum class EmitStatus {
    Sent,
    // Dropped: the socket is not connected (see Socket::Emit for why nothing is queued).
    NotConnected,
    // Refused: the encoded message is larger than the server's maxPayload.
    TooLarge,
    // Refused: a reserved event name, arguments that are not an array, an ack answered twice.
    Invalid,
};

struct EmitResult {
    EmitStatus status = EmitStatus::Sent;
    std::string message;

    explicit operator bool() const { return status == EmitStatus::Sent; }
};

} // namespace socketio
