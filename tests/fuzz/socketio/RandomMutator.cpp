// A seeded random mutator for machines without libFuzzer: it mutates the protocol's own wire
// examples and feeds them to FuzzOneInput under the sanitizers of the build.
//   fuzz_socketio_packets [--seconds S] [--seed N]
// Defaults: 3 seconds (WHOVOTE_FUZZ_SECONDS overrides), seed 1 (WHOVOTE_FUZZ_SEED). A failure
// prints the input and aborts; rerun with the printed seed to reproduce.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FuzzPackets.h"

namespace {

const std::vector<std::string> SEEDS = {
    R"(0{"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":["websocket"],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})",
    "2", "3", "3probe", "5", "6", "1",
    R"(40{"sid":"oSO0OpakMV_3jnilAAAA"})",
    R"(41)",
    R"(42["name"])",
    R"(42["name",{"a":1}])",
    R"(42["name","ABC123"])",
    R"(42["name",3])",
    R"(4212["name",[1,2,{"b":null}]])",
    R"(42/admin,7["x",true,false,1.5e3])",
    R"(430[])",
    R"(4313["ok",2])",
    R"(44{"message":"not allowed","data":{"x":1}})",
    R"(44{"code":404,"message":"Room not found"})",
    R"(451-["b",{"_placeholder":true,"num":0}])",
    R"(461-3[{"_placeholder":true,"num":0}])",
    "2\x1e" R"(42["a","\u00e9\ud83d\ude00"])" "\x1e" "6",
};

const std::vector<std::string> TOKENS = {
    "[", "]", "{", "}", "\"", "\\", ",", ":", "-", "/", "0", "9", "42", "\x1e", "null", "true", "1e999",
    "\"connect\"", "\\u0000", "\\ud800", "\xff", "99999999999999999999", "[[[[[[[[", "]]]]]]]]",
};

std::string Mutate(std::string s, std::mt19937_64& rng) {
    std::uniform_int_distribution<int> op(0, 7);
    const int rounds = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        const size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (op(rng)) {
        case 0:  // flip a bit
            if (!s.empty()) s[rng() % s.size()] ^= static_cast<char>(1u << (rng() % 8));
            break;
        case 1:  // random byte
            s.insert(pos, 1, static_cast<char>(rng() % 256));
            break;
        case 2:  // delete a run
            if (!s.empty()) s.erase(rng() % s.size(), 1 + rng() % 8);
            break;
        case 3:  // protocol token
            s.insert(pos, TOKENS[rng() % TOKENS.size()]);
            break;
        case 4:  // splice with another seed
        {
            const std::string& o = SEEDS[rng() % SEEDS.size()];
            s = s.substr(0, pos) + o.substr(rng() % (o.size() + 1));
            break;
        }
        case 5:  // duplicate a run
            if (!s.empty()) {
                const size_t at = rng() % s.size();
                s.insert(pos, s.substr(at, 1 + rng() % 16));
            }
            break;
        case 6:  // truncate
            s.resize(pos);
            break;
        default:  // deep nesting now and then
            s.insert(pos, std::string(1 + rng() % 600, rng() % 2 ? '[' : '{'));
            break;
        }
    }
    if (s.size() > 1 << 16) s.resize(1 << 16);
    return s;
}

double EnvDouble(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = EnvDouble("WHOVOTE_FUZZ_SECONDS", 3);
    unsigned long long seed = static_cast<unsigned long long>(EnvDouble("WHOVOTE_FUZZ_SEED", 1));
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    std::printf("fuzz_socketio_packets: seed %llu, %.1f s\n", seed, seconds);
    std::mt19937_64 rng(seed);
    for (const auto& s : SEEDS) FuzzOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    unsigned long long runs = 0;
    std::string current = SEEDS[0];
    while (std::chrono::steady_clock::now() < end) {
        for (int k = 0; k < 256; ++k, ++runs) {
            // Mostly mutate a seed afresh, sometimes keep mutating the last input (deeper walks).
            current = Mutate(rng() % 4 ? SEEDS[rng() % SEEDS.size()] : current, rng);
            FuzzOneInput(reinterpret_cast<const std::uint8_t*>(current.data()), current.size());
        }
    }
    std::printf("fuzz_socketio_packets: %llu inputs, no property broken\n", runs);
    return 0;
}
