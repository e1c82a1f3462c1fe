#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace protocol {

// A decoded record or the reason it could not be decoded. Payloads come from the network, so
// decoding never throws: the caller logs Error() and drops the payload.
template <class T>
class Decoded {
public:
    static Decoded Ok(T value) {
        Decoded d;
        d._value = std::move(value);
        return d;
    }
    static Decoded Fail(std::string error) {
        Decoded d;
        d._error = std::move(error);
        return d;
    }

    bool HasValue() const { return _value.has_value(); }
    explicit operator bool() const { return _value.has_value(); }
    // Only on success.
    const T& Value() const& { assert(_value); return *_value; }
    T& Value() & { assert(_value); return *_value; }
    T&& Value() && { assert(_value); return std::move(*_value); }
    const T* operator->() const { assert(_value); return &*_value; }
    const T& operator*() const { assert(_value); return *_value; }
    // Why decoding failed; empty on success.
    const std::string& Error() const { return _error; }

private:
    Decoded() = default;
    std::optional<T> _value;
    std::string _error;
};

} // namespace protocol
