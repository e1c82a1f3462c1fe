#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace automation {

// One request line: {"id": …, "cmd": "…", …fields}. The id is echoed in the answer whatever
// it is; a request without one is answered with id null.
struct Request {
    nlohmann::json id;
    std::string cmd;
    nlohmann::json fields; // the whole object, fields of the command included
};

// Why a line is not a request, with whatever id could be read (null if none).
struct RequestError {
    nlohmann::json id;
    std::string error;
};

class RequestParser {
public:
    // Lines longer than this are refused unread (the reader cuts them off).
    static constexpr size_t MAX_LINE_BYTES = 1 << 20;
    // Deeper JSON is refused before parsing, so no line can exhaust the stack.
    static constexpr int MAX_DEPTH = 32;

    static std::variant<Request, RequestError> Parse(std::string_view line);
};

// Reads typed fields of a request; the first problem becomes the answer's error sentence.
class Fields {
public:
    explicit Fields(const nlohmann::json& object) : _object(object) {}

    bool Has(const char* name) const;
    // Present and a string (required) or absent (optional: nullopt, no error).
    std::optional<std::string> String(const char* name, bool required = true);
    std::optional<double> Number(const char* name, double min, double max, bool required = true);
    std::optional<bool> Bool(const char* name, bool required = true);
    // An [x, y] pair of finite numbers.
    std::optional<std::pair<double, double>> Point(const char* name, bool required = true);

    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }
    void Fail(std::string error) {
        if (_error.empty()) _error = std::move(error);
    }

    // "a string", "a number", … for messages.
    static const char* KindOf(const nlohmann::json& value);

private:
    const nlohmann::json* Get(const char* name, const char* wanted, bool required);

    const nlohmann::json& _object;
    std::string _error;
};

// The answer lines.
std::string OkAnswer(const nlohmann::json& id, nlohmann::json result);
std::string ErrorAnswer(const nlohmann::json& id, const std::string& error, const nlohmann::json* extra = nullptr);

} // namespace automation
