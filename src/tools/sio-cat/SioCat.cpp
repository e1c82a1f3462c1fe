/*
 * Drives one socket connection from lines of JSON. HandleLine takes one command object per line
 * and acts on the manager's root socket, while the handlers set in the constructor report what the
 * socket does as typed records through Print. Both directions share _serverAcks: an event that
 * wants an acknowledgement is parked there under a number, and a later "reply" with that number
 * answers it. After Close, further lines are ignored.
 */
#include "tools/sio-cat/SioCat.h"

#include <array>

using json = socketio::Json;

SioCat::SioCat(socketio::ManagerOptions options, Writer write, std::function<void()> quit)
    : _write(std::move(write)), _quit(std::move(quit)) {
    // Overrides the caller's value, so the first connection needs no "connect" command.
    options.autoConnect = true;
    _manager = std::make_unique<socketio::Manager>(std::move(options));
    socketio::Socket& s = _manager->Root();
    s.OnConnect([this](const std::string& sid) { Print({{"type", "connect"}, {"sid", sid}}); });
    s.OnConnectError([this](const json& data) { Print({{"type", "connect_error"}, {"data", data}}); });
    s.OnDisconnect([this](const std::string& reason) {
        // Acknowledgements the old session asked for can no longer be sent.
        _serverAcks.clear();
        Print({{"type", "disconnect"}, {"reason", reason}});
    });
    s.OnReconnectAttempt([this](int n) { Print({{"type", "reconnect_attempt"}, {"attempt", n}}); });
    s.OnReconnect([this](int n) { Print({{"type", "reconnect"}, {"attempt", n}}); });
    s.OnReconnectFailed([this] { Print({{"type", "reconnect_failed"}}); });
    s.OnAny([this](const socketio::Event& e) {
        if (!e.ack.Requested()) {
            Print({{"type", "event"}, {"name", e.name}, {"args", e.args}});
            return;
        }
        // The disconnect handler empties the map but leaves this counter alone, so a late reply to
        // an old number cannot answer an event of the new session.
        const std::int64_t k = _nextServerAck++;
        // Stored before the number is printed, so that a reply can follow at once.
        _serverAcks.emplace(k, e.ack);
        Print({{"type", "event"}, {"name", e.name}, {"args", e.args}, {"ack", k}});
    });
}

void SioCat::Error(const std::string& message) { Print({{"type", "error"}, {"message", message}}); }

// Joins the fields by hand in the order given, so a record may read {"type":"connect","sid":"a"}.
// It stays on one line, because dump adds no breaks here and escapes those inside texts.
std::string SioCat::Line(Fields fields) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : fields) {
        if (!first) out += ',';
        first = false;
        out += json(key).dump();
        out += ':';
        // Invalid UTF-8 in received data becomes the replacement character; the default handler
        // would throw.
        out += value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    out += '}';
    return out;
}

void SioCat::HandleLine(std::string_view line) {
    if (_closed) return;
    const auto blank = line.find_first_not_of(" \t\r\n");
    if (blank == std::string_view::npos) return;

    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    json in = json::parse(line, nullptr, false);
    if (in.is_discarded() || !in.is_object()) {
        Error("input line is not a JSON object");
        return;
    }
    static constexpr std::array<const char*, 5> COMMANDS = {"emit", "reply", "disconnect", "connect", "close"};
    const char* command = nullptr;
    int count = 0;
    // Counts keys by presence, whatever their value, so {"emit":"a","close":false} is refused as
    // two commands. Unknown keys beside a command are not reported.
    for (const char* c : COMMANDS) {
        if (in.contains(c)) {
            command = c;
            ++count;
        }
    }
    if (count == 0) {
        Error("no known command (emit, reply, disconnect, connect, close)");
        return;
    }
    if (count > 1) {
        Error("more than one command in a line");
        return;
    }
    const std::string cmd = command;
    // Without "args" an emit or reply goes out with an empty array.
    json args = json::array();
    if (cmd == "emit" || cmd == "reply") {
        if (auto it = in.find("args"); it != in.end()) {
            if (!it->is_array()) {
                Error("\"args\" must be an array");
                return;
            }
            args = *it;
        }
    }
    socketio::Socket& s = _manager->Root();

    if (cmd == "emit") {
        const json& name = in["emit"];
        if (!name.is_string()) {
            Error("\"emit\" must be a string");
            return;
        }
        socketio::AckCallback ack;
        if (auto it = in.find("ack"); it != in.end()) {
            if (!it->is_number_integer()) {
                Error("\"ack\" must be an integer");
                return;
            }
            // Copied into the callback, because the parsed line is gone by the time the answer
            // arrives. The id is the user's own: {"emit":"join","ack":7} gets its answer in a
            // record with "id" 7.
            const json id = *it;
            ack = [this, id](const json& answer) { Print({{"type", "ack"}, {"id", id}, {"args", answer}}); };
        }
        const std::string n = name.get<std::string>();
        const socketio::EmitResult r = s.EmitArgs(n, args, std::move(ack));
        if (!r) Error("emit \"" + n + "\" refused: " + r.message);
        return;
    }
    if (cmd == "reply") {
        const json& k = in["reply"];
        if (!k.is_number_integer()) {
            Error("\"reply\" must be an integer");
            return;
        }
        auto it = _serverAcks.find(k.get<std::int64_t>());
        if (it == _serverAcks.end()) {
            Error("no pending acknowledgement " + k.dump());
            return;
        }
        // Copied out first, since erase destroys the map's element. The number is used up even
        // when Reply refuses, so a second try reports no pending acknowledgement.
        const socketio::AckResponder responder = it->second;
        _serverAcks.erase(it);
        const socketio::EmitResult r = responder.Reply(args);
        if (!r) Error("reply " + k.dump() + " refused: " + r.message);
        return;
    }
    const json& flag = in[cmd];
    // The remaining commands carry no data and accept only true: {"close":false} is an error, not
    // a silent no-op.
    if (!flag.is_boolean() || !flag.get<bool>()) {
        Error("\"" + cmd + "\" must be true");
        return;
    }
    if (cmd == "disconnect") s.Disconnect();
    else if (cmd == "connect") s.Connect();
    else Close();
}

void SioCat::HandleEnd() { Close(); }

void SioCat::Close() {
    if (_closed) return;
    // Set before the manager closes, so a call that re-enters from there returns at once and the
    // quit callback runs a single time.
    _closed = true;
    _manager->Close();
    if (_quit) _quit();
}
