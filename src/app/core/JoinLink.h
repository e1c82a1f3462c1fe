#pragma once

#include <optional>
#include <string>

// A link that takes a player into a room, in either of its two forms:
//   whovote://join/<PIN>?server=<socket server>   (what the desktop opens with the game)
//   http(s)://<server>/join/<PIN>                  (what a phone's camera opens; the server's page)
// Links come from outside (a chat, a QR code, another program), so Parse takes nothing on
// trust: the PIN is six letters or digits, the server an http(s) or ws(s) origin with a host and
// nothing else (no user, password, path, query or fragment). Anything else is refused with the
// reason, and the game keeps the server it had.
class JoinLink {
public:
    enum class Problem {
        None,
        NotALink,   // not one of the two forms at all
        BadPin,     // the form is right, the PIN is not
        BadServer,  // the form is right, the server address is not
    };

    struct Parsed {
        Problem problem = Problem::None;
        std::string pin;       // upper case
        std::string socketUrl; // empty: the link names no server (keep the current one)
        std::string apiUrl;    // the REST base on that server ("/api/v1")
        bool ok() const { return problem == Problem::None; }
    };

    static constexpr int PIN_LENGTH = 6;
    static constexpr int MAX_LENGTH = 2048;

    static Parsed Parse(const std::string& text);
    // The translation key of the popup that explains a refused link.
    static const char* ProblemText(Problem problem);

    // The two forms for `pin` on the socket server `socketUrl` (an origin). Empty when either is
    // not valid.
    static std::string AppLink(const std::string& pin, const std::string& socketUrl);
    static std::string WebLink(const std::string& pin, const std::string& socketUrl);

    // An http(s) or ws(s) origin as the game connects to it ("http://10.0.0.5:3000"), or nothing.
    static std::optional<std::string> Origin(const std::string& address);
    static bool IsValidPin(const std::string& pin);
};
