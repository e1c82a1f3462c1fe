/*
 * Parses JSON text into a Json value by recursive descent in one forward pass. Parse() starts
 * Value(), which picks a branch by the first character and calls itself for members and elements,
 * with Open() and Next() handling the brackets and commas. Values are built in place inside their
 * parent, so nothing is copied upwards. A failure travels back as false through every level, and
 * Parse() then clears the output and uses _tooDeep to tell excess nesting from bad syntax.
 */
#include "net/socketio/JsonParser.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "net/socketio/Utf8.h"

namespace socketio {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes a code point as one to four bytes, the lead byte carrying the top bits and each later
// byte six more. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, that is E2
// 82 AC.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Out of double's range: an overflow is refused (as nlohmann does), an underflow is zero.
// from_chars does not tell the two apart, strtod does; it wants the locale's decimal point.
bool ParseDoubleSlow(std::string_view token, double& out) {
    // strtod needs a terminating NUL, which a view into the middle of the text lacks; the copy can
    // also be edited for the locale.
    std::string copy(token);
    const char* point = std::localeconv()->decimal_point;
    if (point && point[0] && point[0] != '.' && !point[1])
        for (char& c : copy)
            if (c == '.') c = point[0];
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    return std::isfinite(out);
}

} // namespace

JsonParser::Result JsonParser::Parse(std::string_view text, Json& out, int maxDepth) {
    // A UTF-8 byte order mark at the start is skipped.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    JsonParser p(text, maxDepth);
    p.SkipSpace();
    if (!p.Value(out, 0)) {
        // Drops the partly built value, so a caller never sees half a document.
        out = Json();
        return p._tooDeep ? Result::TooDeep : Result::Invalid;
    }
    p.SkipSpace();
    // nlohmann reads a NUL byte where a token should start as the end of the text.
    if (p._p != p._end && *p._p != '\0') {
        out = Json();
        return Result::Invalid;
    }
    return Result::Ok;
}

void JsonParser::SkipSpace() {
    while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
}

bool JsonParser::Literal(std::string_view word) {
    if (static_cast<size_t>(_end - _p) < word.size() || std::memcmp(_p, word.data(), word.size()) != 0) return false;
    _p += word.size();
    return true;
}

bool JsonParser::Open(int depth) {
    // The outermost container has depth 0. With a maximum of 2, "[[1]]" passes, while a third
    // bracket arrives with depth 2 and 3 > 2 refuses it. Scalars do not count.
    if (depth + 1 > _maxDepth) {
        _tooDeep = true;
        return false;
    }
    ++_p;
    SkipSpace();
    return true;
}

// After a member or element: true with more to come (a comma), true with done set (the
// closing bracket), false for anything else.
bool JsonParser::Next(char close, bool& done) {
    SkipSpace();
    if (_p >= _end || (*_p != ',' && *_p != close)) return false;
    // Steps past the comma or bracket in either case; only the bracket sets done.
    done = *_p++ == close;
    return true;
}

bool JsonParser::Value(Json& out, int depth) {
    if (_p >= _end) return false;
    switch (*_p) {
    case '{': {
        if (!Open(depth)) return false;
        out = Json::object();
        auto& object = out.get_ref<Json::object_t&>();
        // The empty object is handled here, so the loop can insist on a key each time round. That
        // is also why a trailing comma, as in {"a":1,}, is refused.
        if (_p < _end && *_p == '}') {
            ++_p;
            return true;
        }
        for (bool done = false; !done;) {
            SkipSpace();
            if (_p >= _end || *_p != '"') return false;
            std::string key;
            if (!String(key)) return false;
            SkipSpace();
            if (_p >= _end || *_p != ':') return false;
            ++_p;
            SkipSpace();
            // A repeated key keeps its first place and takes the later value.
            if (!Value(object[std::move(key)], depth + 1) || !Next('}', done)) return false;
        }
        return true;
    }
    case '[': {
        if (!Open(depth)) return false;
        out = Json::array();
        auto& array = out.get_ref<Json::array_t&>();
        if (_p < _end && *_p == ']') {
            ++_p;
            return true;
        }
        for (bool done = false; !done;) {
            SkipSpace();
            // The element is added first and parsed in place. The reference from back() stays
            // valid because nested calls never grow this array. In "[1,]" the extra element meets
            // the bracket, which is no value, and the parse fails.
            array.emplace_back();
            if (!Value(array.back(), depth + 1) || !Next(']', done)) return false;
        }
        return true;
    }
    case '"': {
        out = Json::string_t();
        return String(out.get_ref<Json::string_t&>());
    }
    case 't':
        if (!Literal("true")) return false;
        out = true;
        return true;
    case 'f':
        if (!Literal("false")) return false;
        out = false;
        return true;
    case 'n':
        if (!Literal("null")) return false;
        out = nullptr;
        return true;
    default:
        // Anything else must be a number; Number() refuses a character that is neither a minus
        // sign nor a digit.
        return Number(out);
    }
}

bool JsonParser::String(std::string& out) {
    ++_p;  // the opening quote
    while (true) {
        // A run of plain characters, copied at once once it is known to be valid UTF-8.
        const char* run = _p;
        while (_p < _end && *_p != '"' && *_p != '\\' && static_cast<unsigned char>(*_p) >= 0x20) ++_p;
        if (_p > run) {
            const std::string_view chunk(run, static_cast<size_t>(_p - run));
            // A run stops only at an ASCII byte or the end of the text, so a multi-byte character
            // is never cut in two before this check.
            if (!IsValidUtf8(chunk)) return false;
            out.append(chunk);
        }
        if (_p >= _end) return false;
        const char c = *_p++;
        if (c == '"') return true;
        if (c != '\\') return false;  // a control character
        if (_p >= _end) return false;
        switch (*_p++) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            auto hex4 = [this](unsigned& v) {
                // Moves forward only after four valid hex digits; short or bad input fails the
                // whole string.
                if (_end - _p < 4) return false;
                v = 0;
                for (int k = 0; k < 4; ++k) {
                    const int h = Hex(_p[k]);
                    if (h < 0) return false;
                    v = v * 16 + static_cast<unsigned>(h);
                }
                _p += 4;
                return true;
            };
            unsigned cp;
            if (!hex4(cp)) return false;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                unsigned low;
                if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') return false;
                _p += 2;
                if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                // Each half supplies ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            AppendUtf8(out, cp);
            break;
        }
        default:
            return false;
        }
    }
}

bool JsonParser::Number(Json& out) {
    const char* start = _p;
    const bool negative = _p < _end && *_p == '-';
    if (negative) ++_p;
    if (_p >= _end || !IsDigit(*_p)) return false;
    // A leading zero ends the integer part. In "01" the 1 is left over, and the caller refuses it
    // as neither a comma, a bracket nor the end.
    if (*_p == '0') ++_p;
    else while (_p < _end && IsDigit(*_p)) ++_p;
    bool integer = true;
    if (_p < _end && *_p == '.') {
        integer = false;
        ++_p;
        if (_p >= _end || !IsDigit(*_p)) return false;
        while (_p < _end && IsDigit(*_p)) ++_p;
    }
    if (_p < _end && (*_p == 'e' || *_p == 'E')) {
        integer = false;
        ++_p;
        if (_p < _end && (*_p == '+' || *_p == '-')) ++_p;
        if (_p >= _end || !IsDigit(*_p)) return false;
        while (_p < _end && IsDigit(*_p)) ++_p;
    }
    // As nlohmann: a non-negative integer is unsigned, a negative one signed, and one out of
    // 64-bit range becomes a double.
    if (integer) {
        if (negative) {
            std::int64_t v;
            if (std::from_chars(start, _p, v).ec == std::errc()) {
                out = v;
                return true;
            }
        } else {
            std::uint64_t v;
            // Fails when the value does not fit, and control falls through to the double below:
            // 18446744073709551615 stays an integer, one more becomes a double.
            if (std::from_chars(start, _p, v).ec == std::errc()) {
                out = v;
                return true;
            }
        }
    }
    double d;
    // from_chars ignores the locale, so the usual case needs neither a copy nor a changed decimal
    // point.
    const auto r = std::from_chars(start, _p, d);
    if (r.ec == std::errc()) {
        out = d;
        return true;
    }
    // The grammar was checked above, so what remains here is a value out of range, such as 1e999,
    // which is refused, or 1e-999, which becomes zero.
    if (!ParseDoubleSlow(std::string_view(start, static_cast<size_t>(_p - start)), d)) return false;
    out = d;
    return true;
}

} // namespace socketio
