// Seeded random mutator over the record decoders: a short fixed budget under ctest (with the
// test build's sanitizers), a longer one with WHOVOTE_FUZZ_ITERATIONS. Each input goes to every
// decoder. With --threads N the inputs are shared out over N threads, each with its own stream
// (seed + thread); a failure prints its input, seed and thread, so a run can be repeated exactly.
//
//   net_records_fuzz [--iterations N] [--seed S] [--threads N]
#include "NetFuzzTarget.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rng = std::mt19937_64;

std::size_t Pick(Rng& rng, std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

// Values that probe the decoders' type and range checks.
const char* const kTokens[] = {
    "{", "}", "[", "]", "\"", ",", ":", "null", "true", "false", "0", "-1", "2147483647", "2147483648",
    "-2147483649", "18446744073709551616", "1e400", "-0.0", "3.5", "1e39", "\"x\"", "{}", "[]", "\"\\u0000\"",
    "\"\\ud800\"", "\xff", "\xc3", "\"\xe2\x82\xac\"", "[[[[[[[[", "]]]]]]]]", "{\"a\":", "\"users\"", "\"que\"",
    "\"location\"", "\"votes\"",
};

nlohmann::ordered_json RandomValue(Rng& rng, int depth) {
    switch (Pick(rng, depth > 3 ? 7 : 9)) {
    case 0: return nullptr;
    case 1: return Pick(rng, 2) == 0;
    case 2: return static_cast<std::int64_t>(rng());
    case 3: return static_cast<std::int32_t>(rng());
    case 4: return std::uniform_real_distribution<double>(-1e40, 1e40)(rng);
    case 5: return std::string(Pick(rng, 8), static_cast<char>('a' + Pick(rng, 26)));
    case 6: return static_cast<std::int64_t>(Pick(rng, 5));
    case 7: {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (std::size_t i = 0, n = Pick(rng, 4); i < n; ++i) a.push_back(RandomValue(rng, depth + 1));
        return a;
    }
    default: {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        static const char* keys[] = {"name", "profile", "count", "users", "que", "x", "y", "location", "votes",
                                     "voteCount", "id", "data", "code", "isOwner", "ans", "position", "en"};
        for (std::size_t i = 0, n = Pick(rng, 4); i < n; ++i) o[keys[Pick(rng, std::size(keys))]] = RandomValue(rng, depth + 1);
        return o;
    }
    }
}

// Replaces one node of the document (picked by a random walk) with a random value: keeps the
// shape mostly valid, so the field type checks deep inside are reached.
void MutateTree(nlohmann::ordered_json& node, Rng& rng, int depth = 0) {
    const bool container = (node.is_object() || node.is_array()) && !node.empty();
    if (!container || Pick(rng, 4) == 0 || depth > 8) {
        switch (Pick(rng, 4)) {
        case 0: node = RandomValue(rng, depth); break;
        case 1: {
            // Drop a key. (Rebuilt rather than erased: ordered_map::erase of nlohmann 3.11.2 trips
            // UBSan by itself.)
            if (!node.is_object()) { node = nullptr; break; }
            nlohmann::ordered_json rest = nlohmann::ordered_json::object();
            const std::size_t skip = Pick(rng, node.size());
            std::size_t i = 0;
            for (auto it = node.begin(); it != node.end(); ++it, ++i)
                if (i != skip) rest[it.key()] = it.value();
            node = std::move(rest);
            break;
        }
        case 2: if (node.is_object()) node["zz" + std::to_string(Pick(rng, 9))] = RandomValue(rng, depth); else node = RandomValue(rng, depth); break;
        default: if (node.is_array()) node.push_back(RandomValue(rng, depth)); else node = RandomValue(rng, depth); break;
        }
        return;
    }
    auto it = node.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(Pick(rng, node.size())));
    MutateTree(*it, rng, depth + 1);
}

std::string MutateBytes(std::string text, Rng& rng, const std::vector<std::string>& seeds) {
    for (std::size_t rounds = 1 + Pick(rng, 4); rounds > 0; --rounds) {
        const std::size_t at = Pick(rng, text.size() + 1);
        switch (Pick(rng, 7)) {
        case 0: if (!text.empty()) text[Pick(rng, text.size())] ^= static_cast<char>(1u << Pick(rng, 8)); break;
        case 1: text.insert(at, 1, static_cast<char>(rng())); break;
        case 2: if (at < text.size()) text.erase(at, 1 + Pick(rng, 16)); break;
        case 3: text.insert(at, kTokens[Pick(rng, std::size(kTokens))]); break;
        case 4: if (at < text.size()) text.insert(at, text.substr(at, 1 + Pick(rng, 32))); break;
        case 5: {
            const std::string& other = seeds[Pick(rng, seeds.size())];
            const std::size_t from = Pick(rng, other.size());
            text = text.substr(0, at) + other.substr(from, Pick(rng, other.size() - from + 1));
            break;
        }
        default: text.resize(Pick(rng, text.size() + 1)); break;
        }
    }
    return text;
}

std::string NextInput(Rng& rng, const std::vector<std::string>& seeds, std::uint64_t iteration) {
    const std::string& seed = seeds[Pick(rng, seeds.size())];
    // Now and then, limits: a huge document and a deep one.
    if (iteration % 997 == 996) return "{\"message\":\"" + std::string(1'000'100, 'a') + "\"}";
    if (iteration % 499 == 498) return std::string(5000, '[') + std::string(5000, ']');
    if (Pick(rng, 2) == 0) {
        auto doc = nlohmann::ordered_json::parse(seed);
        for (std::size_t n = 1 + Pick(rng, 3); n > 0; --n) MutateTree(doc, rng);
        std::string text = doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return Pick(rng, 4) == 0 ? MutateBytes(std::move(text), rng, seeds) : text;
    }
    return MutateBytes(seed, rng, seeds);
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t iterations = 2000;
    std::uint64_t seed = 20240610;
    std::uint64_t threads = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--iterations") == 0) iterations = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--threads") == 0) threads = std::strtoull(argv[i + 1], nullptr, 10);
    }
    iterations = EnvNumber("WHOVOTE_FUZZ_ITERATIONS", iterations);
    seed = EnvNumber("WHOVOTE_FUZZ_SEED", seed);
    threads = std::clamp<std::uint64_t>(EnvNumber("WHOVOTE_FUZZ_THREADS", threads), 1, 256);

    const auto& seeds = netfuzz::Seeds();
    // Every seed decodes into at least one record: the starting points are valid.
    for (const auto& s : seeds) {
        if (netfuzz::FuzzNetRecords(s) == 0) {
            std::fprintf(stderr, "seed payload accepted by no decoder: %s\n", s.c_str());
            return 1;
        }
    }
    std::atomic<std::uint64_t> accepted{0};
    const auto started = std::chrono::steady_clock::now();
    auto work = [&](std::uint64_t thread, std::uint64_t count) {
        // Thread 0 draws exactly the stream of a single-threaded run of the same seed.
        Rng rng(seed + thread);
        std::uint64_t mine = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::string input = NextInput(rng, seeds, i);
            mine += netfuzz::FuzzNetRecords(input) > 0 ? 1 : 0;
        }
        accepted += mine;
    };
    std::vector<std::thread> pool;
    for (std::uint64_t t = 0; t < threads; ++t) {
        const std::uint64_t count = iterations / threads + (t < iterations % threads ? 1 : 0);
        pool.emplace_back(work, t, count);
    }
    for (auto& t : pool) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("net records fuzz: seed %llu, %llu threads, %llu inputs to each of %d decoders, %llu accepted by "
                "some decoder, %.1f s (%.0f inputs/s)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(threads),
                static_cast<unsigned long long>(iterations), netfuzz::DECODER_COUNT,
                static_cast<unsigned long long>(accepted.load()), seconds, seconds > 0 ? double(iterations) / seconds : 0.0);
    return 0;
}
