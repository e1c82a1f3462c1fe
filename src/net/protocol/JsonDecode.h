#pragma once

#include "net/protocol/Decoded.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

// Decoding of server payloads into records, by exact key:
// - a key the record does not list is ignored; a missing key, or one holding JSON null, leaves
//   the field empty (empty text, empty array or map, 0, false, no location);
// - a value of the wrong JSON type is an error for the whole payload, as is an integer that is
//   not a signed 32-bit value or a float outside the 32-bit range;
// - malformed JSON, a text over MAX_PAYLOAD_BYTES or nested deeper than MAX_JSON_DEPTH is an error.
// Nothing here throws; the error text names the offending key path for the caller's log line.
//
// DecodeText parses with key order kept, so maps (player id -> player) keep the server's order.
// T is any record of SocketModels or ApiModels, std::vector<SocketModels::CeremonyDataObject>
// ("battleComplete"), std::int32_t ("connectData") or std::string ("createBattle").
namespace protocol {

inline constexpr std::size_t MAX_PAYLOAD_BYTES = 1'000'000;
inline constexpr int MAX_JSON_DEPTH = 64;

// Whether text nests arrays and objects no deeper than maxDepth (brackets inside strings do not
// count). DecodeText refuses deeper text before the parser sees it.
bool WithinJsonDepth(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

template <class T>
Decoded<T> DecodeText(std::string_view text);
template <class T>
Decoded<T> DecodeJson(const nlohmann::json& value);
template <class T>
Decoded<T> DecodeJson(const nlohmann::ordered_json& value);

} // namespace protocol
