/*
 * Turns a chain of path nodes into the readable location used in error texts, and measures bracket
 * nesting on raw text before anything is parsed.
 */
#include "net/protocol/JsonReader.h"

#include <vector>

namespace protocol::detail {

namespace {
// Keys come from the network: keep log lines printable and short.
void AppendSafeKey(std::string& out, std::string_view key) {
    constexpr std::size_t kMaxKey = 40;
    for (std::size_t i = 0; i < key.size() && i < kMaxKey; ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        out += (c > 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (key.size() > kMaxKey) out += "...";
}
} // namespace

// Nodes point from child to parent, so the chain is gathered leaf first and printed backwards: key
// "players", index 2, key "name" gives "players[2].name". The root has no parent and is left out,
// so an error on the root itself reads "payload".
std::string RenderPath(const PathNode& node) {
    std::vector<const PathNode*> chain;
    for (const PathNode* n = &node; n && n->parent; n = n->parent) chain.push_back(n);
    if (chain.empty()) return "payload";
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const PathNode* n = *it;
        if (n->isIndex) {
            out += '[' + std::to_string(n->index) + ']';
        } else {
            if (!out.empty()) out += '.';
            AppendSafeKey(out, n->key);
        }
    }
    return out;
}

std::string TypeError(const PathNode& path, const char* expected, const char* got) {
    return RenderPath(path) + ": expected " + expected + ", got " + got;
}

} // namespace protocol::detail

namespace protocol {

bool WithinJsonDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth) return false;
            break;
        case ']':
        case '}':
            // Without the guard, stray closers would push the count below zero and let later text
            // nest deeper than maxDepth. Mismatched brackets are not reported here; the parser
            // refuses them.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return true;
}

} // namespace protocol
