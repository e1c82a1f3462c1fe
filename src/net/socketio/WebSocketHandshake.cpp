/*
 * Writes the client's upgrade request and checks the server's reply to it. Both sides of the
 * exchange hang on the same key: Request sends it, and ParseResponse compares the reply with what
 * AcceptFor derives from it. ParseResponse keeps no state, so the caller collects the bytes and
 * passes all of them again from the start until the answer is no longer NeedMore.
 */
#include "net/socketio/WebSocketHandshake.h"

#include <QCryptographicHash>
#include <QUrl>

namespace socketio {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whether a comma-separated header value lists token (case-insensitive).
bool HasToken(std::string_view value, std::string_view token) {
    const std::string v = Lower(value);
    const std::string t = Lower(token);
    size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. In "keep-alive, Upgrade" the
    // second piece is trimmed and matches upgrade.
    while (start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        if (Trim(std::string_view(v).substr(start, comma - start)) == t) return true;
        start = comma + 1;
    }
    return false;
}

} // namespace

std::string WebSocketHandshake::Request(const QUrl& url, std::string_view key) {
    const bool secure = url.scheme() == QLatin1String("wss");
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // QUrl returns an IPv6 host without brackets, but the Host header needs them to keep the
    // address apart from the port.
    if (host.contains(':')) host = '[' + host + ']';
    const int port = url.port(secure ? 443 : 80);
    // The port is named only when it is not the scheme's default: 443 is left out for wss but
    // written for ws.
    if (port != (secure ? 443 : 80)) host += ':' + QByteArray::number(port);
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    // The request line needs a path even when the URL has none.
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toUtf8();

    std::string r;
    r.reserve(256 + static_cast<size_t>(target.size()));
    r += "GET ";
    r.append(target.constData(), static_cast<size_t>(target.size()));
    r += " HTTP/1.1\r\nHost: ";
    r.append(host.constData(), static_cast<size_t>(host.size()));
    r += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ";
    r += key;
    r += "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    return r;
}

std::string WebSocketHandshake::AcceptFor(std::string_view key) {
    QByteArray k(key.data(), static_cast<qsizetype>(key.size()));
    // The fixed GUID that RFC 6455 has both sides append to the key before hashing.
    k += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    return QCryptographicHash::hash(k, QCryptographicHash::Sha1).toBase64().toStdString();
}

WebSocketHandshake::Status WebSocketHandshake::ParseResponse(std::string_view bytes, std::string_view key, size_t& consumed,
                                                             std::string& error) {
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // Bounds what a server can make the caller collect by never ending its head. The second
        // test below covers a head that is too long but arrives complete.
        if (bytes.size() > MAX_RESPONSE_HEAD) {
            error = "handshake response head over " + std::to_string(MAX_RESPONSE_HEAD) + " bytes";
            return Status::Failed;
        }
        return Status::NeedMore;
    }
    if (end > MAX_RESPONSE_HEAD) {
        error = "handshake response head over " + std::to_string(MAX_RESPONSE_HEAD) + " bytes";
        return Status::Failed;
    }
    // The 4 covers the blank line that ends the head. The value is set before the checks, so it
    // means something to the caller only with Done.
    consumed = end + 4;
    std::string_view head = bytes.substr(0, end);

    size_t lineEnd = head.find("\r\n");
    // With no header lines lineEnd is npos, and substr then takes the whole head.
    std::string_view status = head.substr(0, lineEnd);
    // "HTTP/1.1 101 Switching Protocols"
    if (status.substr(0, 5) != "HTTP/" || status.find(' ') == std::string_view::npos) {
        error = "not an HTTP response";
        return Status::Failed;
    }
    std::string_view rest = Trim(status.substr(status.find(' ') + 1));
    const std::string_view codeText = rest.substr(0, rest.find(' '));
    if (codeText != "101") {
        // The text after the code comes from the server: keep it short and printable.
        std::string reason;
        for (char c : Trim(rest.substr(codeText.size())).substr(0, 60)) reason.push_back(c >= 0x20 && c < 0x7F ? c : '?');
        std::string code;
        for (char c : codeText.substr(0, 3)) code.push_back(c >= '0' && c <= '9' ? c : '?');
        error = "HTTP " + code + (reason.empty() ? "" : " " + reason) + " instead of 101";
        return Status::Failed;
    }

    bool upgrade = false, connection = false, accept = false;
    const std::string expected = AcceptFor(key);
    // lineEnd marks the line break before the next header and moves on at the top of the loop, so
    // the continue for a line without a colon cannot loop forever. It becomes npos on the last
    // line.
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string_view value = Trim(line.substr(colon + 1));
        // The results are or-ed because a header may be repeated, with the token in just one of
        // its lines.
        if (name == "upgrade") upgrade = upgrade || HasToken(value, "websocket");
        else if (name == "connection") connection = connection || HasToken(value, "upgrade");
        else if (name == "sec-websocket-accept") accept = value == expected;
        else if (name == "sec-websocket-extensions" || name == "sec-websocket-protocol") {
            if (!value.empty()) {
                error = "server chose " + name + " the client did not offer";
                return Status::Failed;
            }
        }
    }
    // Checked after the loop, since headers may come in any order.
    if (!upgrade || !connection) {
        error = "101 response without Upgrade: websocket and Connection: Upgrade";
        return Status::Failed;
    }
    if (!accept) {
        error = "Sec-WebSocket-Accept missing or wrong";
        return Status::Failed;
    }
    return Status::Done;
}

} // namespace socketio
