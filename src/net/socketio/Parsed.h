#pragma once

#include <optional>
#include <string>
#include <utility>

namespace socketio {

// A decoded value or the reason it could not be decoded. Decoding untrusted frames never throws.
template <class T>
class Parsed {
public:
    static Parsed Ok(T value) { Parsed p; p._value = std::move(value); return p; }
    static Parsed Fail(std::string error) { Parsed p; p._error = std::move(error); return p; }

    explicit operator bool() const { return _value.has_value(); }
    const T& Value() const { return *_value; }
    T& Value() { return *_value; }
    const std::string& Error() const { return _error; }

private:
    std::optional<T> _value;
    std::string _error;
};

} // namespace socketio
