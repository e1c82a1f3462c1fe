/*
 * Parses server frames out of one receive buffer and hands out whole messages. Bytes enter through
 * Reserve and Commit, or Append, and the caller then calls Next until it returns NeedMore. Next
 * checks a header as soon as it is complete, waits for the payload, and moves _pos past the frame.
 * Unfragmented payloads are views into _buf, while fragmented ones are joined in _fragments. The
 * first error is stored by Fail and returned by every later call.
 */
#include "net/socketio/WebSocketReader.h"

#include <cstring>

namespace socketio {

char* WebSocketReader::Reserve(size_t n) {
    if (_pos > 0) {
        // Drop what was consumed; what is left is at most one partial frame.
        const size_t left = _end - _pos;
        // The two ranges can overlap, so memcpy would not do.
        if (left) std::memmove(_buf.data(), _buf.data() + _pos, left);
        _pos = 0;
        _end = left;
    }
    // The resize can move the buffer, which ends the life of the payload views. The new bytes
    // count as received only after Commit, which also cuts off the unused room.
    _buf.resize(_end + n);
    return _buf.data() + _end;
}

void WebSocketReader::Append(std::string_view bytes) {
    std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
    Commit(bytes.size());
}

WebSocketReader::Result WebSocketReader::Fail(int code, std::string text) {
    _errorCode = code;
    _error = std::move(text);
    return Result::Error;
}

WebSocketReader::Result WebSocketReader::Next(Message& out) {
    if (_errorCode) return Result::Error;
    // The last message was a view of _fragments, so clearing had to wait until the caller was done
    // with it.
    if (_fragmentsOut) {
        _fragments.clear();
        _fragmentsOut = false;
    }
    while (true) {
        const size_t avail = _end - _pos;
        if (avail < 2) return Result::NeedMore;
        const auto* h = reinterpret_cast<const unsigned char*>(_buf.data() + _pos);
        const bool fin = h[0] & 0x80;
        const unsigned op = h[0] & 0x0F;
        if (h[0] & 0x70) return Fail(WS_CLOSE_PROTOCOL_ERROR, "frame with reserved bits set");
        if (h[1] & 0x80) return Fail(WS_CLOSE_PROTOCOL_ERROR, "masked frame from the server");
        const unsigned len7 = h[1] & 0x7F;
        // A 7-bit length of 126 announces two more length bytes and 127 announces eight; smaller
        // values are the length itself.
        const size_t header = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0);
        if (avail < header) return Result::NeedMore;
        std::uint64_t len = len7;
        if (len7 == 126) {
            // Big-endian: the bytes 01 2C give 256 + 44 = 300.
            len = (std::uint64_t{h[2]} << 8) | h[3];
        } else if (len7 == 127) {
            len = 0;
            for (int k = 0; k < 8; ++k) len = (len << 8) | h[2 + k];
            if (len >> 63) return Fail(WS_CLOSE_PROTOCOL_ERROR, "frame length over 2^63");
        }
        const bool control = op >= 8;
        if (control) {
            if (op != 8 && op != 9 && op != 10) return Fail(WS_CLOSE_PROTOCOL_ERROR, "unknown control opcode " + std::to_string(op));
            if (!fin) return Fail(WS_CLOSE_PROTOCOL_ERROR, "fragmented control frame");
            if (len > 125) return Fail(WS_CLOSE_PROTOCOL_ERROR, "control frame over 125 bytes");
        } else {
            if (op > 2) return Fail(WS_CLOSE_PROTOCOL_ERROR, "unknown data opcode " + std::to_string(op));
            if (op == 0 && !_inMessage) return Fail(WS_CLOSE_PROTOCOL_ERROR, "continuation frame without a message");
            if (op != 0 && _inMessage) return Fail(WS_CLOSE_PROTOCOL_ERROR, "new message inside a fragmented one");
            // Checked on the header, before the bytes arrive: a frame that claims gigabytes
            // is refused at once instead of being buffered.
            const std::uint64_t total = len + (_inMessage ? _fragments.size() : 0);
            if (_max > 0 && total > static_cast<std::uint64_t>(_max))
                return Fail(WS_CLOSE_TOO_BIG, "message of " + std::to_string(total) + " bytes or more is over the limit of " +
                                                  std::to_string(_max) + " bytes");
        }
        // Written as a subtraction because header + len could overflow for a huge len. Nothing has
        // been consumed yet, so the next call reads the same header again.
        if (avail - header < len) return Result::NeedMore;
        const std::string_view payload(_buf.data() + _pos + header, static_cast<size_t>(len));
        _pos += header + static_cast<size_t>(len);

        if (control) {
            if (op == 8) {
                int code;
                std::string_view reason;
                std::string error;
                // The close code is chosen by the wording of ParseClose's error, so the text
                // "UTF-8" there must stay.
                if (!ParseClose(payload, code, reason, error))
                    return Fail(error.find("UTF-8") != std::string::npos ? WS_CLOSE_INVALID_DATA : WS_CLOSE_PROTOCOL_ERROR, error);
            }
            out = {static_cast<WsOpcode>(op), payload};
            return Result::Message;
        }
        // Here op is 1 or 2, as a continuation outside a message was refused above.
        if (!_inMessage && fin) {
            if (op == 1 && !IsValidUtf8(payload)) return Fail(WS_CLOSE_INVALID_DATA, "text message is not valid UTF-8");
            out = {static_cast<WsOpcode>(op), payload};
            return Result::Message;
        }
        if (!_inMessage) {
            _inMessage = true;
            _messageOpcode = static_cast<WsOpcode>(op);
            // Copied, because the buffer may move before the remaining fragments arrive. Control
            // frames in between do not touch this state.
            _fragments.assign(payload);
            continue;
        }
        _fragments.append(payload);
        if (!fin) continue;
        _inMessage = false;
        // Checked on the joined text, since a character may be split between two fragments.
        if (_messageOpcode == WsOpcode::Text && !IsValidUtf8(_fragments))
            return Fail(WS_CLOSE_INVALID_DATA, "text message is not valid UTF-8");
        _fragmentsOut = true;
        out = {_messageOpcode, _fragments};
        return Result::Message;
    }
}

bool WebSocketReader::ParseClose(std::string_view payload, int& code, std::string_view& reason, std::string& error) {
    code = WS_CLOSE_NO_STATUS;
    reason = {};
    if (payload.empty()) return true;
    if (payload.size() == 1) {
        error = "close frame of one byte";
        return false;
    }
    // The casts keep bytes from 0x80 up from turning negative: 03 E8 gives 768 + 232 = 1000.
    code = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
    if (!IsValidCloseCode(code)) {
        error = "invalid close code " + std::to_string(code);
        return false;
    }
    reason = payload.substr(2);
    if (!IsValidUtf8(reason)) {
        error = "close reason is not valid UTF-8";
        return false;
    }
    return true;
}

} // namespace socketio
