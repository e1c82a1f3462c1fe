#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace netfuzz {

// Feeds one input to every record decoder, as text and (when it parses) as a JSON value.
// Returns how many decoders accepted it. Aborts on a broken invariant; never throws.
int FuzzNetRecords(std::string_view input);
// How many decoders FuzzNetRecords feeds.
inline constexpr int DECODER_COUNT = 23;

// Valid payloads of every record, the mutator's starting points.
const std::vector<std::string>& Seeds();

} // namespace netfuzz
