/*
 * Reads a room link into a PIN and server addresses, and writes both link forms from a PIN and a
 * server. Parse branches on the scheme; each branch yields a PIN candidate and perhaps a server,
 * and the PIN check after them is shared. Origin is the one gate for server addresses, used by
 * Parse and by both link writers. The first failed check sets the problem and returns before any
 * result field is filled, so a refused link carries no PIN or address.
 */
#include "app/core/JoinLink.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

const char* const SCHEME = "whovote";
const char* const API_PATH = "/api/v1";

// The REST base and the web page need http even when the socket address is given as ws. The secure
// variant maps to the secure variant; other schemes pass unchanged.
QString WebScheme(const QString& scheme) {
    if (scheme == QLatin1String("ws")) return QStringLiteral("http");
    if (scheme == QLatin1String("wss")) return QStringLiteral("https");
    return scheme;
}

// "/join/ABC123" or "/join/ABC123/" → "ABC123"; anything else → nullopt.
std::optional<QString> PinFromPath(const QString& path) {
    // The group may be empty, so "/join/" gives an empty PIN, which Parse reports as BadPin, while
    // "/join" does not match at all and ends as NotALink.
    static const QRegularExpression re(QStringLiteral("^/join/([^/]*)/?$"));
    const auto m = re.match(path);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

} // namespace

// Both letter cases pass; Parse and the link writers change the PIN to upper case afterwards.
bool JoinLink::IsValidPin(const std::string& pin) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{6}$"));
    return re.match(QString::fromStdString(pin)).hasMatch();
}

std::optional<std::string> JoinLink::Origin(const std::string& address) {
    if (address.empty() || address.size() > size_t(MAX_LENGTH)) return std::nullopt;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ws"),
                                     QStringLiteral("wss")};
    if (!allowed.contains(scheme)) return std::nullopt;
    // A host name or an address, nothing that could carry a login or another request.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9.:\\[\\]-]{1,253}$"));
    if (url.host().isEmpty() || !host.match(url.host()).hasMatch()) return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/")) return std::nullopt;
    // Rebuilt from the checked parts alone, so a single trailing slash is dropped and a port
    // appears only when the address named one.
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(url.host());
    if (url.port() != -1) origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded).toStdString();
}

JoinLink::Parsed JoinLink::Parse(const std::string& text) {
    Parsed out;
    // Trimming comes first because blanks or a line break around a pasted link would otherwise
    // count towards the length and reach the strict parser.
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.isEmpty() || trimmed.size() > MAX_LENGTH) {
        out.problem = Problem::NotALink;
        return out;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    std::optional<QString> pin;
    std::optional<std::string> server;
    if (!url.isValid()) {
        out.problem = Problem::NotALink;
        return out;
    }
    if (scheme == QLatin1String(SCHEME)) {
        // whovote://join/PIN: "join" is the host, the PIN the path.
        if (url.host().toLower() != QLatin1String("join") || !url.userInfo().isEmpty() || url.port() != -1 ||
            url.hasFragment()) {
            out.problem = Problem::NotALink;
            return out;
        }
        // Putting "/join" in front lets both link forms share PinFromPath: the path "/abc123"
        // becomes "/join/abc123" and yields "abc123".
        pin = PinFromPath(QStringLiteral("/join") + url.path());
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (key != QLatin1String("server")) continue; // other keys are left for later versions
            if (server) {
                out.problem = Problem::BadServer; // two servers: which one?
                return out;
            }
            server = Origin(value.toStdString());
            if (!server) {
                out.problem = Problem::BadServer;
                return out;
            }
        }
        // A server key with an empty value is no server at all.
        if (query.hasQueryItem(QStringLiteral("server")) && !server) {
            out.problem = Problem::BadServer;
            return out;
        }
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        pin = PinFromPath(url.path());
        // The PIN form is tested before the server, so an ordinary web address with another path
        // is NotALink, not BadServer.
        if (!pin || url.hasQuery() || url.hasFragment()) {
            out.problem = Problem::NotALink;
            return out;
        }
        // Clearing the path leaves what Origin can accept. A user or password stays in the copy on
        // purpose of the check: Origin then refuses the link as BadServer.
        QUrl origin = url;
        origin.setPath(QString());
        server = Origin(origin.toString(QUrl::FullyEncoded).toStdString());
        if (!server) {
            out.problem = Problem::BadServer;
            return out;
        }
    } else {
        out.problem = Problem::NotALink;
        return out;
    }
    // Only the app form can get here without a PIN, as the web branch has already returned.
    if (!pin) {
        out.problem = Problem::NotALink;
        return out;
    }
    if (!IsValidPin(pin->toStdString())) {
        out.problem = Problem::BadPin;
        return out;
    }
    out.pin = pin->toUpper().toStdString();
    if (server) {
        out.socketUrl = *server;
        // The socket address keeps its scheme, while the REST base takes the same host and port: a
        // wss server on port 3000 gets https on port 3000 with the path "/api/v1".
        const QUrl s(QString::fromStdString(*server));
        QUrl api = s;
        api.setScheme(WebScheme(s.scheme()));
        api.setPath(QString::fromLatin1(API_PATH));
        out.apiUrl = api.toString(QUrl::FullyEncoded).toStdString();
    }
    return out;
}

const char* JoinLink::ProblemText(Problem problem) {
    switch (problem) {
    case Problem::None: return "";
    case Problem::NotALink: return "JOIN_LINK_NOT_A_LINK";
    case Problem::BadPin: return "JOIN_LINK_BAD_PIN";
    case Problem::BadServer: return "JOIN_LINK_BAD_SERVER";
    }
    // Reached only by a value outside the enum. With no default in the switch, the compiler can
    // warn when a new Problem has no text.
    return "JOIN_LINK_NOT_A_LINK";
}

std::string JoinLink::AppLink(const std::string& pin, const std::string& socketUrl) {
    const auto origin = Origin(socketUrl);
    if (!origin || !IsValidPin(pin)) return {};
    QUrlQuery query;
    // An origin holds no "&", "=" or "#", so it goes in as it reads.
    query.addQueryItem(QStringLiteral("server"), QString::fromStdString(*origin));
    QUrl url;
    url.setScheme(QLatin1String(SCHEME));
    url.setHost(QStringLiteral("join"));
    // A URL with a host needs a path that starts with a slash; without it QUrl treats the URL as
    // invalid and returns an empty string.
    url.setPath(QStringLiteral("/") + QString::fromStdString(pin).toUpper());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string JoinLink::WebLink(const std::string& pin, const std::string& socketUrl) {
    const auto origin = Origin(socketUrl);
    if (!origin || !IsValidPin(pin)) return {};
    QUrl url(QString::fromStdString(*origin));
    // A ws server is written as http here, so parsing this link later gives an http socket
    // address, not the ws one it was made from.
    url.setScheme(WebScheme(url.scheme()));
    url.setPath(QStringLiteral("/join/") + QString::fromStdString(pin).toUpper());
    return url.toString(QUrl::FullyEncoded).toStdString();
}
