#pragma once

#include <nlohmann/json.hpp>

namespace socketio {

// JSON as it travels: objects keep their keys in the order they were written, both ways. The
// game reads dictionaries (player id -> player) in the server's order and sends objects whose
// keys the server documents in a fixed order; a sorting JSON type would lose both.
using Json = nlohmann::ordered_json;

} // namespace socketio
