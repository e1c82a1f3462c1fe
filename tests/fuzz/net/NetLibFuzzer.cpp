// libFuzzer entry (clang builds): the same target as the seeded mutator.
#include "NetFuzzTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    netfuzz::FuzzNetRecords(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
