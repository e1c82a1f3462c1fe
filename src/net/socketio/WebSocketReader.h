#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/socketio/WebSocketFrame.h"

namespace socketio {

// Cuts the bytes a server sends on a WebSocket into messages (RFC 6455, client side): joins
// fragments, lets control frames through between them, and refuses what a client must refuse
// (masked or reserved-bit frames, unknown opcodes, long or fragmented control frames, broken
// fragment sequences, invalid UTF-8 in text, a message over the size limit). After an error it
// stays failed and names the close code to send. Pure code, no Qt.
class WebSocketReader {
public:
    struct Message {
        WsOpcode opcode = WsOpcode::Text;  // Text, Binary, Close, Ping or Pong
        std::string_view payload;
    };
    enum class Result { Message, NeedMore, Error };

    // maxMessageBytes 0: no limit.
    explicit WebSocketReader(std::int64_t maxMessageBytes = 0) : _max(maxMessageBytes) {}

    // Room for n more bytes at the end of the buffer, to read the socket into directly; then
    // Commit the count actually written.
    char* Reserve(size_t n);
    void Commit(size_t n) { _buf.resize(_end += n); }
    void Append(std::string_view bytes);

    // The next complete message. Its payload stays valid until the next call of Next, Reserve
    // or Append: unfragmented messages are views into the receive buffer, not copies.
    Result Next(Message& out);

    bool Failed() const { return _errorCode != 0; }
    int ErrorCode() const { return _errorCode; }
    const std::string& ErrorText() const { return _error; }
    // Bytes received and not yet consumed (a partial frame).
    size_t Pending() const { return _end - _pos; }

    // A close frame's payload: code (1005 when it has none) and reason. False when malformed.
    static bool ParseClose(std::string_view payload, int& code, std::string_view& reason, std::string& error);

private:
    Result Fail(int code, std::string text);

    std::int64_t _max;
    std::string _buf;    // bytes [_pos, _end) not yet consumed; size() == _end
    size_t _pos = 0;
    size_t _end = 0;
    bool _inMessage = false;
    WsOpcode _messageOpcode = WsOpcode::Text;
    std::string _fragments;
    bool _fragmentsOut = false;  // _fragments was handed out by the last Next
    int _errorCode = 0;
    std::string _error;
};

} // namespace socketio
