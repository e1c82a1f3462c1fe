#include "FuzzPackets.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "net/socketio/EnginePacket.h"
#include "net/socketio/SocketPacket.h"

using namespace socketio;

namespace {

[[noreturn]] void Broken(const char* what, std::string_view input) {
    std::fprintf(stderr, "property broken: %s\ninput (%zu bytes): %.*s\n", what, input.size(),
                 static_cast<int>(std::min<size_t>(input.size(), 400)), input.data());
    std::abort();
}

void CheckSocketPacket(std::string_view text) {
    auto p = SocketPacket::Decode(text);
    if (!p) {
        if (p.Error().empty()) Broken("refusal without a reason", text);
        return;
    }
    const std::string encoded = p.Value().Encode();
    auto again = SocketPacket::Decode(encoded);
    if (!again) Broken("re-encoded packet does not decode", encoded);
    // NaN-free by construction (JSON has none), so equality is meaningful.
    if (!(again.Value() == p.Value())) Broken("re-encoded packet differs", text);
    (void)p.Value().EventName();
    (void)p.Value().EventArgs().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

void FuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::string_view frame : SplitPayload(input)) {
        auto e = EnginePacket::Decode(frame);
        if (!e) continue;
        if (e.Value().Encode() != frame) Broken("engine packet does not encode back", frame);
        if (e.Value().type == EngineType::Open) (void)Handshake::Decode(e.Value().data);
        if (e.Value().type == EngineType::Message) CheckSocketPacket(e.Value().data);
    }
    // The raw input as a Socket.IO packet too, so the mutator need not find the "4" first.
    CheckSocketPacket(input);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzOneInput(data, size);
    return 0;
}
