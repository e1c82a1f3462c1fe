#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "net/socketio/Manager.h"

// The heart of sio-cat: turns the client's events into output lines and input lines into
// commands. Output goes through `write` (one JSON object per call); `quit` is called once when
// the tool should exit.
class SioCat {
public:
    // One output line: the fields in the order given ("type" first), as one JSON object.
    using Fields = std::initializer_list<std::pair<const char*, socketio::Json>>;
    using Writer = std::function<void(const std::string& line)>;
    static std::string Line(Fields fields);

    SioCat(socketio::ManagerOptions options, Writer write, std::function<void()> quit);

    // One line of standard input, without its line break.
    void HandleLine(std::string_view line);
    // End of standard input: like {"close":true}.
    void HandleEnd();

private:
    void Error(const std::string& message);
    void Print(Fields fields) { _write(Line(fields)); }
    void Close();

    Writer _write;
    std::function<void()> _quit;
    std::unique_ptr<socketio::Manager> _manager;
    std::int64_t _nextServerAck = 1;
    std::map<std::int64_t, socketio::AckResponder> _serverAcks;
    bool _closed = false;
};
