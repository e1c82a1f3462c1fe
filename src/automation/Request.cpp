/*
 * Turns one line of text into a checked request, and results back into one-line JSON answers.
 * Parse tests size and nesting before the JSON parser runs, then the shape of the object, and
 * gives back a Request or an error with whatever id was readable. Fields reads typed values from
 * such an object: its readers go through Get for presence and Fail for the message, so several can
 * be called in a row and the first problem is the one kept. Fields holds only a reference, so the
 * object must outlive it.
 */
#include "automation/Request.h"

#include <cmath>

namespace automation {

namespace {

// The deepest nesting of arrays and objects outside strings.
int NestingDepth(std::string_view s) {
    // Brackets are counted in one pass without recursion and without matching their kinds:
    // {"a":[1]} gives 2, while "[[" inside a string adds nothing.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : s) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']') --depth;
    }
    return deepest;
}

// An indent of -1 keeps the answer on a single line; newlines inside texts come out escaped, so
// one answer stays one line for the reader.
std::string Dump(const nlohmann::json& j) {
    // Texts from the screen are valid UTF-8; replace rather than throw if one is not.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::variant<Request, RequestError> RequestParser::Parse(std::string_view line) {
    if (line.size() > MAX_LINE_BYTES)
        return RequestError{nullptr, "The request is longer than " + std::to_string(MAX_LINE_BYTES) + " bytes."};
    if (NestingDepth(line) > MAX_DEPTH)
        return RequestError{nullptr, "The request nests deeper than " + std::to_string(MAX_DEPTH) + " levels."};
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(line);
    } catch (const nlohmann::json::parse_error& e) {
        return RequestError{nullptr, "The request is not JSON (syntax error at byte " + std::to_string(e.byte) + ")."};
    }
    if (!j.is_object()) return RequestError{nullptr, std::string("A request is a JSON object, not ") + Fields::KindOf(j) + "."};
    // Copied rather than moved: the errors below carry it, and the object keeps its own "id" when
    // it becomes `fields`.
    nlohmann::json id = j.contains("id") ? j["id"] : nlohmann::json(nullptr);
    if (!j.contains("id")) return RequestError{nullptr, "The request has no \"id\"."};
    // An id of the wrong type is still echoed: true is answered with id true. An explicit null
    // passes the presence test above and is refused here.
    if (!id.is_number() && !id.is_string())
        return RequestError{id, std::string("The \"id\" must be a number or a string, not ") + Fields::KindOf(id) + "."};
    if (!j.contains("cmd")) return RequestError{id, "The request has no \"cmd\"."};
    if (!j["cmd"].is_string())
        return RequestError{id, std::string("The \"cmd\" must be a string, not ") + Fields::KindOf(j["cmd"]) + "."};
    Request r;
    r.id = std::move(id);
    // Has to be read before the next line moves the object away.
    r.cmd = j["cmd"].get<std::string>();
    r.fields = std::move(j);
    return r;
}

const char* Fields::KindOf(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "something else";
    }
}

// An explicit null counts as absent, so {"x": null} reads like {}. The presence test comes first
// because operator[] on a const object requires the key to exist.
bool Fields::Has(const char* name) const { return _object.contains(name) && !_object[name].is_null(); }

// A null result means absent, and an error is recorded only if the field was required. Otherwise
// the pointer leads into the request object itself, and the caller still has to check the type.
const nlohmann::json* Fields::Get(const char* name, const char* wanted, bool required) {
    if (!Has(name)) {
        if (required) Fail(std::string("The field \"") + name + "\" is missing (" + wanted + ").");
        return nullptr;
    }
    return &_object[name];
}

std::optional<std::string> Fields::String(const char* name, bool required) {
    const nlohmann::json* v = Get(name, "a string", required);
    if (!v) return std::nullopt;
    if (!v->is_string()) {
        Fail(std::string("The field \"") + name + "\" must be a string, not " + KindOf(*v) + ".");
        return std::nullopt;
    }
    return v->get<std::string>();
}

std::optional<double> Fields::Number(const char* name, double min, double max, bool required) {
    const nlohmann::json* v = Get(name, "a number", required);
    if (!v) return std::nullopt;
    if (!v->is_number()) {
        Fail(std::string("The field \"") + name + "\" must be a number, not " + KindOf(*v) + ".");
        return std::nullopt;
    }
    const double d = v->get<double>();
    // Both limits are allowed values. Finiteness needs its own test because NaN compares false
    // against either limit and would slip through.
    if (!std::isfinite(d) || d < min || d > max) {
        // snprintf cuts the message at 159 characters, so a very long field name shortens it. %g
        // keeps six significant digits: 1000000 prints as 1e+06.
        char buf[160];
        std::snprintf(buf, sizeof buf, "The field \"%s\" must be between %g and %g (got %g).", name, min, max, d);
        Fail(buf);
        return std::nullopt;
    }
    return d;
}

std::optional<std::pair<double, double>> Fields::Point(const char* name, bool required) {
    const nlohmann::json* v = Get(name, "an [x, y] pair", required);
    if (!v) return std::nullopt;
    // The order matters: elements are indexed only once the value is known to be an array of two,
    // and converted only once both are known to be numbers.
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
        !std::isfinite((*v)[0].get<double>()) || !std::isfinite((*v)[1].get<double>())) {
        Fail(std::string("The field \"") + name + "\" must be an [x, y] pair of numbers, not " + KindOf(*v) + ".");
        return std::nullopt;
    }
    return std::pair{(*v)[0].get<double>(), (*v)[1].get<double>()};
}

std::optional<bool> Fields::Bool(const char* name, bool required) {
    const nlohmann::json* v = Get(name, "true or false", required);
    if (!v) return std::nullopt;
    // No conversion takes place: 0, 1 and "true" are refused.
    if (!v->is_boolean()) {
        Fail(std::string("The field \"") + name + "\" must be true or false, not " + KindOf(*v) + ".");
        return std::nullopt;
    }
    return v->get<bool>();
}

std::string OkAnswer(const nlohmann::json& id, nlohmann::json result) {
    nlohmann::json a;
    a["id"] = id;
    a["ok"] = true;
    a["result"] = std::move(result);
    return Dump(a);
}

std::string ErrorAnswer(const nlohmann::json& id, const std::string& error, const nlohmann::json* extra) {
    nlohmann::json a;
    a["id"] = id;
    a["ok"] = false;
    a["error"] = error;
    // Written last, so an entry named "id", "ok" or "error" replaces the one set above; anything
    // but an object is ignored.
    if (extra && extra->is_object())
        for (auto it = extra->begin(); it != extra->end(); ++it) a[it.key()] = it.value();
    return Dump(a);
}

} // namespace automation
