#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz input through every decoder of the client (WebSocket frames, Engine.IO frame,
// polling payload, handshake, Socket.IO packet). Aborts when a property breaks: a packet that
// decodes must encode to text that decodes to the same packet.
void FuzzOneInput(const std::uint8_t* data, std::size_t size);
