#include "FuzzPackets.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "net/socketio/EnginePacket.h"
#include "net/socketio/JsonParser.h"
#include "net/socketio/SocketPacket.h"
#include "net/socketio/WebSocketReader.h"

using namespace socketio;
using socketio::Json;

namespace {

[[noreturn]] void Broken(const char* what, std::string_view input) {
    std::fprintf(stderr, "property broken: %s\ninput (%zu bytes, hex):", what, input.size());
    for (unsigned char c : input.substr(0, 400)) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\ninput (%zu bytes): %.*s\n", input.size(),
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

// The input as bytes from a WebSocket server, in two reads split where its first byte says:
// the reader must end in a message, a wait or a refusal with a close code, never read out of
// bounds, and hand out only what the frames hold.
void CheckWebSocketStream(std::string_view input) {
    WebSocketReader reader(1 << 16);
    const size_t cut = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % (input.size() + 1);
    size_t total = 0;
    for (std::string_view part : {input.substr(0, cut), input.substr(cut)}) {
        reader.Append(part);
        WebSocketReader::Message m;
        for (WebSocketReader::Result r; (r = reader.Next(m)) == WebSocketReader::Result::Message;) {
            total += m.payload.size();
            if (total > input.size()) Broken("websocket reader made up bytes", input);
            if (m.opcode == WsOpcode::Text && !IsValidUtf8(m.payload)) Broken("invalid UTF-8 passed as text", input);
        }
        if (reader.Failed() && (reader.ErrorCode() < 1000 || reader.ErrorText().empty()))
            Broken("websocket refusal without a close code or reason", input);
    }
}

// Our JSON parser and nlohmann's must agree on every input: accepted or not, and on the value.
void CheckJsonParser(std::string_view input) {
    const Json theirs = Json::parse(input, nullptr, false);
    Json ours;
    const bool ok = JsonParser::Parse(input, ours, 1 << 20) == JsonParser::Result::Ok;
    if (ok && theirs.is_discarded()) Broken("JSON parser accepts what nlohmann refuses", input);
    if (!ok && !theirs.is_discarded()) Broken("JSON parser refuses what nlohmann accepts", input);
    if (ok && !(ours == theirs)) Broken("JSON parser and nlohmann differ", input);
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
    CheckWebSocketStream(input);
    CheckJsonParser(input);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzOneInput(data, size);
    return 0;
}
