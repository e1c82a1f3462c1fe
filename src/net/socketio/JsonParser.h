#pragma once

#include <string_view>

#include "net/socketio/Json.h"

namespace socketio {

// JSON text to socketio::Json with the same results as nlohmann's parser (the same values and
// number types, the same refusals, a later duplicate key overwriting in place, a leading BOM
// skipped, a NUL byte after the value ending the text), but quicker on what the server sends: a string without escapes is copied in one
// go and numbers are read with from_chars, where nlohmann's lexer goes byte by byte through
// a token buffer. Nesting is limited, so nothing recursive later can overflow the stack.
class JsonParser {
public:
    enum class Result { Ok, Invalid, TooDeep };

    static Result Parse(std::string_view text, Json& out, int maxDepth);

private:
    JsonParser(std::string_view text, int maxDepth) : _p(text.data()), _end(text.data() + text.size()), _maxDepth(maxDepth) {}

    bool Value(Json& out, int depth);
    bool Open(int depth);
    bool Next(char close, bool& done);
    bool String(std::string& out);
    bool Number(Json& out);
    bool Literal(std::string_view word);
    void SkipSpace();

    const char* _p;
    const char* _end;
    int _maxDepth;
    bool _tooDeep = false;
};

} // namespace socketio
