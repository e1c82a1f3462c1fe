/*
 * Turns JSON into typed values by recursion: the Read overload is chosen by the target's type, and
 * containers and records call Read again for what they hold. Text first passes the size and depth
 * limits and a parse that records errors, then joins the route of already parsed JSON in
 * DecodeValue. Each container or record links a PathNode to its caller's, so an error can name its
 * place without any cost on success. The first failure fills the shared error string and ends the
 * whole decode. A Read writes its target only when it succeeds.
 */
#pragma once

// Internal to the record decoders (SocketModels.cpp, ApiModels.cpp): the generic reader behind
// protocol::DecodeText / DecodeJson. A record takes part by declaring, before it is decoded,
//     template <class V> void VisitFields(Record& r, V& v) { v("key", r.key); ... }
// in the record's namespace.

#include "net/protocol/JsonDecode.h"
#include "net/protocol/OrderedMap.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace protocol::detail {

// Where in the payload a value sits; rendered only when there is an error to report.
struct PathNode {
    // Null only at the root. Nodes sit on the stack of the running readers and point upwards, so
    // one must not be kept after the call that made it returns.
    const PathNode* parent = nullptr;
    // Borrowed from the JSON object's key or from the name VisitFields passes, not copied.
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
};

std::string RenderPath(const PathNode& node);
std::string TypeError(const PathNode& path, const char* expected, const char* got);

template <class Json> bool Read(const Json& j, std::string& out, const PathNode& path, std::string& error);
template <class Json> bool Read(const Json& j, std::int32_t& out, const PathNode& path, std::string& error);
template <class Json> bool Read(const Json& j, bool& out, const PathNode& path, std::string& error);
template <class Json> bool Read(const Json& j, float& out, const PathNode& path, std::string& error);
template <class Json, class T> bool Read(const Json& j, std::optional<T>& out, const PathNode& path, std::string& error);
template <class Json, class T> bool Read(const Json& j, std::vector<T>& out, const PathNode& path, std::string& error);
template <class Json, class V> bool Read(const Json& j, OrderedMap<V>& out, const PathNode& path, std::string& error);
// Catches each type the more specialised overloads above do not match. A field of type double, for
// example, would land here and fail to compile for want of a VisitFields, so a new scalar type
// needs its own overload.
template <class Json, class Record> bool Read(const Json& j, Record& out, const PathNode& path, std::string& error);

template <class Json>
bool Read(const Json& j, std::string& out, const PathNode& path, std::string& error) {
    if (!j.is_string()) { error = TypeError(path, "text", j.type_name()); return false; }
    out = j.template get_ref<const std::string&>();
    return true;
}

template <class Json>
bool Read(const Json& j, std::int32_t& out, const PathNode& path, std::string& error) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Has to come before the signed branch, because is_number_integer is also true for unsigned
    // values. Read as int64, 18446744073709551615 would wrap to -1 and pass the range check.
    if (j.is_number_unsigned()) {
        const auto v = j.template get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) { error = RenderPath(path) + ": integer out of 32-bit range"; return false; }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.template get<std::int64_t>();
        if (v < lo || v > hi) { error = RenderPath(path) + ": integer out of 32-bit range"; return false; }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (j.is_number_float()) {
        // 3.0 and 1e2 are whole numbers in JSON too; 2.5 is not an integer.
        const auto v = j.template get<double>();
        if (!std::isfinite(v) || v != std::trunc(v)) { error = RenderPath(path) + ": expected an integer, got a fraction"; return false; }
        // Checked before the cast, since converting an out-of-range double to an integer is
        // undefined. 3e9 is whole but above 2147483647, so it is refused here.
        if (v < static_cast<double>(lo) || v > static_cast<double>(hi)) { error = RenderPath(path) + ": integer out of 32-bit range"; return false; }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    error = TypeError(path, "an integer", j.type_name());
    return false;
}

template <class Json>
bool Read(const Json& j, bool& out, const PathNode& path, std::string& error) {
    if (!j.is_boolean()) { error = TypeError(path, "a boolean", j.type_name()); return false; }
    out = j.template get<bool>();
    return true;
}

template <class Json>
bool Read(const Json& j, float& out, const PathNode& path, std::string& error) {
    // Integers are accepted too, so 5 reads as 5.0. The range is compared as double before
    // narrowing: 1e39 is finite there but exceeds FLT_MAX. Digits a float cannot hold are rounded
    // without an error.
    if (!j.is_number()) { error = TypeError(path, "a number", j.type_name()); return false; }
    const auto v = j.template get<double>();
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(FLT_MAX)) {
        error = RenderPath(path) + ": number out of 32-bit float range";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

template <class Json, class T>
bool Read(const Json& j, std::optional<T>& out, const PathNode& path, std::string& error) {
    // FieldReader skips null fields before they get here, so this branch serves null array
    // elements, map values and a null payload.
    if (j.is_null()) { out.reset(); return true; }
    T value{};
    if (!Read(j, value, path, error)) return false;
    out = std::move(value);
    return true;
}

template <class Json, class T>
bool Read(const Json& j, std::vector<T>& out, const PathNode& path, std::string& error) {
    if (!j.is_array()) { error = TypeError(path, "an array", j.type_name()); return false; }
    // Filled aside and moved out at the end, so one bad element leaves the caller's vector
    // untouched.
    std::vector<T> items;
    items.reserve(j.size());
    std::size_t index = 0;
    for (const auto& element : j) {
        PathNode node{&path, {}, index++, true};
        T value{};
        // A null element gets no leniency, unlike a null field of a record: [1, null] read as
        // integers fails with "[1]: expected an integer, got null".
        if (!Read(element, value, node, error)) return false;
        items.push_back(std::move(value));
    }
    out = std::move(items);
    return true;
}

template <class Json, class V>
bool Read(const Json& j, OrderedMap<V>& out, const PathNode& path, std::string& error) {
    if (!j.is_object()) { error = TypeError(path, "an object", j.type_name()); return false; }
    OrderedMap<V> map;
    // Entries are taken in the object's own iteration order: document order for ordered_json,
    // sorted by key for plain json. A null value goes to the reader of V, which refuses it unless
    // V is optional.
    for (auto it = j.begin(); it != j.end(); ++it) {
        PathNode node{&path, it.key(), 0, false};
        V value{};
        if (!Read(it.value(), value, node, error)) return false;
        map.AppendUnique(it.key(), std::move(value));
    }
    out = std::move(map);
    return true;
}

// Visits one record's fields: a missing or null key leaves the field as it is (empty).
template <class Json>
struct FieldReader {
    const Json& object;
    const PathNode& path;
    std::string& error;
    // Turns false at the first bad field. VisitFields still calls the visitor for the fields after
    // it, but those calls return at once, so the error keeps naming the first failure.
    bool ok = true;

    template <class T>
    void operator()(const char* key, T& field) {
        if (!ok) return;
        const auto it = object.find(key);
        if (it == object.end() || it->is_null()) return;
        PathNode node{&path, key, 0, false};
        ok = Read(*it, field, node, error);
    }
};

// Starts from an empty record, so fields absent from the JSON end up empty whatever the caller's
// object held before. VisitFields is found through the record's namespace. Keys it does not name
// are never looked up, which is how unknown keys are ignored.
template <class Json, class Record>
bool Read(const Json& j, Record& out, const PathNode& path, std::string& error) {
    if (!j.is_object()) { error = TypeError(path, "an object", j.type_name()); return false; }
    Record record{};
    FieldReader<Json> reader{j, path, error};
    VisitFields(record, reader);
    if (!reader.ok) return false;
    out = std::move(record);
    return true;
}

// T comes first so callers name only the target and Json is deduced. The root node has no parent,
// so a null payload for a record fails with "payload: expected an object, got null". The catch
// turns exceptions such as a failed allocation into a Fail result.
template <class T, class Json>
Decoded<T> DecodeValue(const Json& value) {
    try {
        PathNode root;
        std::string error;
        T out{};
        if (Read(value, out, root, error)) return Decoded<T>::Ok(std::move(out));
        return Decoded<T>::Fail(std::move(error));
    } catch (const std::exception& e) {
        return Decoded<T>::Fail(std::string("decoding failed: ") + e.what());
    }
}

// Builds the document like the library's own parser but records a syntax error instead of
// throwing it: malformed payloads are common input, and unwinding costs far more than parsing.
template <class Json>
struct RecordingDomParser : nlohmann::detail::json_sax_dom_parser<Json> {
    // False tells the base class not to throw. That base lives in the library's internal detail
    // namespace, so check this struct when upgrading the library.
    explicit RecordingDomParser(Json& into) : nlohmann::detail::json_sax_dom_parser<Json>(into, false) {}
    // Hides the base's handler; sax_parse calls it through the concrete parser type, so no virtual
    // call is needed. It is a template because the library reports different exception types, such
    // as a number overflow for 1e999. Returning false stops the parse.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        error = ex.what();
        return false;
    }
    std::string error;
};

// The cheap checks run first: the size limit bounds the depth scan, and the depth scan bounds the
// nesting the parser meets. Both limits are inclusive, so 64 levels pass and 65 are refused.
template <class T>
Decoded<T> DecodeTextValue(std::string_view text) {
    if (text.size() > MAX_PAYLOAD_BYTES)
        return Decoded<T>::Fail("payload of " + std::to_string(text.size()) + " bytes is over the limit of " +
                                std::to_string(MAX_PAYLOAD_BYTES));
    if (!WithinJsonDepth(text, MAX_JSON_DEPTH))
        return Decoded<T>::Fail("JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
    try {
        nlohmann::ordered_json json;
        RecordingDomParser<nlohmann::ordered_json> sax(json);
        const bool parsed = nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &sax);
        // Text left over after a complete value also counts as malformed. The fallback wording
        // covers a parse that stopped without recording a message.
        if (!parsed || !sax.error.empty())
            return Decoded<T>::Fail("malformed JSON: " + (sax.error.empty() ? std::string("not a JSON document") : sax.error));
        return DecodeValue<T>(json);
    } catch (const std::exception& e) {
        return Decoded<T>::Fail(std::string("malformed JSON: ") + e.what());
    }
}

} // namespace protocol::detail

namespace protocol {

// The bodies are visible only to files that include this header. Elsewhere, a type without an
// instantiation line compiles and then fails to link.
template <class T>
Decoded<T> DecodeText(std::string_view text) { return detail::DecodeTextValue<T>(text); }
template <class T>
Decoded<T> DecodeJson(const nlohmann::json& value) { return detail::DecodeValue<T>(value); }
template <class T>
Decoded<T> DecodeJson(const nlohmann::ordered_json& value) { return detail::DecodeValue<T>(value); }

} // namespace protocol

// One line per decodable type, in the .cpp that declares its VisitFields: the other files use
// the declarations of JsonDecode.h and link to these.
#define WHOVOTE_INSTANTIATE_DECODER(T)                                                      \
    template protocol::Decoded<T> protocol::DecodeText<T>(std::string_view);                \
    template protocol::Decoded<T> protocol::DecodeJson<T>(const nlohmann::json&);           \
    template protocol::Decoded<T> protocol::DecodeJson<T>(const nlohmann::ordered_json&)
