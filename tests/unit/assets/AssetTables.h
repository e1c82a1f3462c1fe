#pragma once

// Small readers shared by the asset tests: the language codes, file access under the assets
// folder, and a strict reader for one translation table.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace assets_test {

// The codes the device language maps to; each one ships a table and a flag.
inline const std::vector<std::string> kLanguageCodes = {
    "da", "de", "en", "es", "fi", "fr", "it", "nb", "nl", "pt", "sv"};

inline std::filesystem::path AssetsDir() { return std::filesystem::path(WHOVOTE_ASSETS_DIR); }

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Table {
    std::map<std::string, std::string> texts;
    std::vector<std::string> keyOrder;  // as written in the file
    std::vector<std::string> problems;  // why the file is not a usable table; empty when it is
};

// A table is one JSON object of key -> text. nlohmann keeps the last of two equal keys
// without a word, so duplicates are caught while parsing, where the raw keys are still seen.
inline Table ParseTable(const std::string& text) {
    Table table;
    std::map<std::string, int> seen;
    auto onEvent = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1) {
            const auto key = parsed.get<std::string>();
            table.keyOrder.push_back(key);
            if (++seen[key] == 2) table.problems.push_back("duplicate key \"" + key + "\"");
        }
        return true;
    };
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text, onEvent);
    } catch (const nlohmann::json::exception& e) {
        table.problems.push_back(std::string("not valid JSON: ") + e.what());
        return table;
    }
    if (!root.is_object()) {
        table.problems.push_back("top level is not an object");
        return table;
    }
    for (const auto& [key, value] : root.items()) {
        if (!value.is_string()) {
            table.problems.push_back("\"" + key + "\" is not a text but " + value.type_name());
            continue;
        }
        table.texts[key] = value.get<std::string>();
    }
    return table;
}

inline Table LoadTable(const std::string& code) {
    const auto path = AssetsDir() / "translations" / (code + ".json");
    if (!std::filesystem::exists(path)) {
        Table missing;
        missing.problems.push_back("no file " + path.string());
        return missing;
    }
    return ParseTable(ReadFile(path));
}

}  // namespace assets_test
