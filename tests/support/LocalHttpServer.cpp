/*
 * An HTTP server driven entirely by Qt signals on the thread that created it, so nothing is
 * accepted, read or answered unless that thread's event loop runs. Bytes from each socket collect
 * in a per-socket buffer until TakeRequest can cut a complete request off its front; the request
 * is then recorded, Choose picks a scripted answer, and Write sends it and closes the connection.
 * All state sits in Impl without locks. ParseMultipart works apart from the server, on a recorded
 * request, and shares the header helpers.
 */
#include "LocalHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>

namespace testsupport {

namespace {

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a holds. The casts matter because std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> FindHeader(const Headers& headers, std::string_view name) {
    for (const auto& [k, v] : headers)
        if (SameName(k, name)) return v;
    return std::nullopt;
}

std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() turns the reverse iterator into the position just past the last non-space character.
    // A string of spaces only is already empty after the first erase, so this one removes nothing.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Parses "Name: value" lines separated by CRLF.
Headers ParseHeaderLines(std::string_view block) {
    Headers headers;
    size_t pos = 0;
    while (pos < block.size()) {
        size_t end = block.find("\r\n", pos);
        // The last line has no CRLF when the caller cut the block just before the blank line. It
        // then runs to the end of the block, and pos = end + 2 ends the loop.
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(pos, end - pos);
        if (auto colon = line.find(':'); colon != std::string_view::npos)
            headers.emplace_back(Trim(std::string(line.substr(0, colon))), Trim(std::string(line.substr(colon + 1))));
        pos = end + 2;
    }
    return headers;
}

// Codes outside the list still get a phrase, so the status line keeps its usual shape.
const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// A parameter of a header value such as `form-data; name="image"; filename="image.dat"`.
std::optional<std::string> HeaderParam(const std::string& value, const std::string& param) {
    size_t pos = 0;
    // Each round starts at a semicolon, so the text before the first one ("form-data") is never
    // taken for a parameter.
    while ((pos = value.find(';', pos)) != std::string::npos) {
        ++pos;
        size_t eq = value.find('=', pos);
        if (eq == std::string::npos) return std::nullopt;
        std::string key = Trim(value.substr(pos, eq - pos));
        size_t end = eq + 1;
        std::string v;
        // A quoted value may itself contain semicolons: pos moves past the closing quote before
        // the next search. In name="a;b" the value is a;b. The size check covers a value that ends
        // right after the equals sign.
        if (end < value.size() && value[end] == '"') {
            size_t close = value.find('"', end + 1);
            if (close == std::string::npos) return std::nullopt;
            v = value.substr(end + 1, close - end - 1);
            pos = close + 1;
        } else {
            size_t semi = value.find(';', end);
            v = Trim(value.substr(end, semi == std::string::npos ? std::string::npos : semi - end));
            // pos stays on the semicolon, not after it, because the loop condition has to find it
            // again to start the next parameter.
            pos = semi == std::string::npos ? value.size() : semi;
        }
        if (SameName(key, param)) return v;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> RecordedHttpRequest::Header(std::string_view name) const {
    return FindHeader(headers, name);
}

ScriptedAnswer ScriptedAnswer::Json(int status, std::string body) {
    ScriptedAnswer a;
    a.status = status;
    a.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    a.body = std::move(body);
    return a;
}

ScriptedAnswer ScriptedAnswer::Silent() {
    ScriptedAnswer a;
    a.noAnswer = true;
    return a;
}

struct LocalHttpServer::Impl {
    QTcpServer server;
    // Complete requests in the order they were read. Stop leaves them in place, so a test can
    // still inspect them afterwards.
    std::vector<RecordedHttpRequest> requests;
    std::map<std::string, ScriptedAnswer> byPath;
    std::deque<ScriptedAnswer> queued;
    ScriptedAnswer fallback;
    std::function<std::optional<ScriptedAnswer>(const RecordedHttpRequest&)> handler;
    // Compared with the bytes waiting in one socket's buffer, so the request line, headers and
    // chunk framing count too, not just the body.
    std::size_t maxRequestBytes = 64u * 1024 * 1024;
    // An entry exists from the moment a connection is accepted until it disconnects, so the size
    // of this map is also the number of open connections.
    std::map<QTcpSocket*, QByteArray> buffers;

    // Only queued answers are used up; path answers and the fallback are copied and serve again. A
    // handler that returns nullopt passes the request on to the path lookup.
    ScriptedAnswer Choose(const RecordedHttpRequest& request) {
        if (!queued.empty()) {
            ScriptedAnswer a = std::move(queued.front());
            queued.pop_front();
            return a;
        }
        if (handler)
            if (auto a = handler(request)) return *a;
        if (auto it = byPath.find(request.path); it != byPath.end()) return it->second;
        return fallback;
    }

    static void Write(QTcpSocket* socket, const ScriptedAnswer& answer) {
        std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) + "\r\n";
        for (const auto& [k, v] : answer.headers) out += k + ": " + v + "\r\n";
        out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += answer.body;
        socket->write(out.data(), qint64(out.size()));
        // disconnectFromHost lets pending written data go out before it closes, so the answer is
        // not cut off.
        socket->disconnectFromHost();
    }

    // Tries to take one complete request off the front of the buffer.
    // Returns false when more bytes are needed; sets `bad` when the request cannot be read.
    static bool TakeRequest(QByteArray& buffer, RecordedHttpRequest& out, bool& bad) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        // Nothing is removed from the buffer until the request is complete, so every later read
        // parses again from the start. The caller must therefore pass a fresh `out` each time.
        if (headerEnd < 0) return false;
        const std::string head = buffer.left(headerEnd).toStdString();
        const size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t s1 = requestLine.find(' ');
        const size_t s2 = requestLine.find(' ', s1 == std::string::npos ? 0 : s1 + 1);
        if (s1 == std::string::npos || s2 == std::string::npos) {
            bad = true;
            return false;
        }
        out.method = requestLine.substr(0, s1);
        // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from 4, "/a?x=1", and the path is "/a". Without a question mark, find returns npos and
        // the path is the whole target.
        out.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
        out.path = out.target.substr(0, out.target.find('?'));
        out.headers = lineEnd == std::string::npos ? Headers{} : ParseHeaderLines(std::string_view(head).substr(lineEnd + 2));

        const qsizetype bodyStart = headerEnd + 4;
        const auto chunked = FindHeader(out.headers, "Transfer-Encoding");
        // Checked before Content-Length, so chunked framing wins when a request carries both.
        if (chunked && chunked->find("chunked") != std::string::npos) {
            std::string body;
            qsizetype pos = bodyStart;
            for (;;) {
                const qsizetype sizeEnd = buffer.indexOf("\r\n", pos);
                if (sizeEnd < 0) return false;
                bool ok = false;
                // Chunk sizes are hexadecimal and anything after a semicolon is an extension to
                // drop: "1A;x=y" means 26 bytes.
                const qsizetype size = buffer.mid(pos, sizeEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    bad = true;
                    return false;
                }
                const qsizetype dataStart = sizeEnd + 2;
                if (size == 0) {
                    const qsizetype trailerEnd = buffer.indexOf("\r\n", dataStart);
                    if (trailerEnd < 0) return false;
                    out.body = std::move(body);
                    buffer.remove(0, trailerEnd + 2);
                    return true;
                }
                // The extra 2 is the CRLF after the chunk's data. For "4\r\nWiki\r\n" at pos 0,
                // sizeEnd is 1 and dataStart 3, so 9 bytes are needed and the next chunk starts at
                // 9.
                if (buffer.size() < dataStart + size + 2) return false;
                body.append(buffer.constData() + dataStart, size_t(size));
                pos = dataStart + size + 2;
            }
        }
        // Without a Content-Length the body is empty and the request is complete at the blank
        // line.
        qsizetype length = 0;
        if (auto cl = FindHeader(out.headers, "Content-Length")) {
            bool ok = false;
            length = QByteArray::fromStdString(*cl).trimmed().toLongLong(&ok);
            if (!ok || length < 0) {
                bad = true;
                return false;
            }
        }
        if (buffer.size() < bodyStart + length) return false;
        out.body.assign(buffer.constData() + bodyStart, size_t(length));
        buffer.remove(0, bodyStart + length);
        return true;
    }

    void OnReadyRead(QTcpSocket* socket) {
        QByteArray& buffer = buffers[socket];
        buffer.append(socket->readAll());
        if (std::size_t(buffer.size()) > maxRequestBytes) {
            // Cleared before Write, since closing the socket leads to the disconnected handler,
            // which erases the map entry this reference points to. Don't touch buffer after a
            // Write.
            buffer.clear();
            ScriptedAnswer tooLarge;
            tooLarge.status = 413;
            Write(socket, tooLarge);
            return;
        }
        RecordedHttpRequest request;
        bool bad = false;
        if (!TakeRequest(buffer, request, bad)) {
            if (bad) {
                buffer.clear();
                ScriptedAnswer badRequest;
                badRequest.status = 400;
                Write(socket, badRequest);
            }
            return;
        }
        // Recorded before an answer is chosen, so requests that are never answered still count,
        // and a handler that looks at Requests() already finds the current one.
        requests.push_back(request);
        ScriptedAnswer answer = Choose(request);
        if (answer.noAnswer) return;
        if (answer.delayMs > 0) {
            // The client may hang up during the delay. The socket as timer context drops the call
            // once it is destroyed, and the state check covers a socket that is closed but not yet
            // deleted.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(answer.delayMs, socket, [guard, answer] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState) Write(guard, answer);
            });
        } else {
            Write(socket, answer);
        }
    }
};

LocalHttpServer::LocalHttpServer() : _impl(std::make_unique<Impl>()) {
    Impl* impl = _impl.get();
    QObject::connect(&impl->server, &QTcpServer::newConnection, &impl->server, [impl] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = impl->server.nextPendingConnection()) {
            // The bare subscript creates the empty buffer, which makes the connection count as
            // open before it sends a byte.
            impl->buffers[socket];
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [impl, socket] { impl->OnReadyRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [impl, socket] {
                impl->buffers.erase(socket);
                // Deleted later because this runs inside a signal of the socket itself.
                socket->deleteLater();
            });
        }
    });
}

// Stop has to run before Impl goes: buffers is destroyed before server, and sockets deleted along
// with the server could otherwise still call a handler that uses the map.
LocalHttpServer::~LocalHttpServer() { Stop(); }

// Port 0 lets the system pick a free port, so Port and Url are useful only after this has
// succeeded.
bool LocalHttpServer::Start() { return _impl->server.listen(QHostAddress::LocalHost, 0); }

void LocalHttpServer::Stop() {
    _impl->server.close();
    // Sockets are children of the server; closing them here ends every held connection.
    for (auto& [socket, buffer] : _impl->buffers) {
        // Signals are cut first because abort can emit disconnected, whose handler would erase
        // from the map while this loop walks it.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    _impl->buffers.clear();
}

int LocalHttpServer::Port() const { return _impl->server.serverPort(); }

std::string LocalHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(Port()) + std::string(path);
}

void LocalHttpServer::SetDefaultAnswer(ScriptedAnswer answer) { _impl->fallback = std::move(answer); }
void LocalHttpServer::SetAnswer(const std::string& path, ScriptedAnswer answer) { _impl->byPath[path] = std::move(answer); }
void LocalHttpServer::QueueAnswer(ScriptedAnswer answer) { _impl->queued.push_back(std::move(answer)); }
void LocalHttpServer::SetHandler(std::function<std::optional<ScriptedAnswer>(const RecordedHttpRequest&)> handler) {
    _impl->handler = std::move(handler);
}
void LocalHttpServer::SetMaxRequestBytes(std::size_t bytes) { _impl->maxRequestBytes = bytes; }

std::vector<RecordedHttpRequest> LocalHttpServer::Requests() const { return _impl->requests; }
std::size_t LocalHttpServer::RequestCount() const { return _impl->requests.size(); }
// Needs at least one recorded request. The reference points into the vector, so a request arriving
// later can invalidate it; copy what must outlast another run of the event loop.
const RecordedHttpRequest& LocalHttpServer::LastRequest() const { return _impl->requests.back(); }
std::size_t LocalHttpServer::OpenConnections() const { return _impl->buffers.size(); }

// n counts all requests since the server was created, not those since this call: after two earlier
// requests, waiting for a third takes n = 3.
bool LocalHttpServer::WaitForRequests(std::size_t n, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (_impl->requests.size() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return _impl->requests.size() >= n;
}

std::vector<MultipartPartView> ParseMultipart(const RecordedHttpRequest& request) {
    std::vector<MultipartPartView> parts;
    const auto contentType = request.Header("Content-Type");
    if (!contentType) return parts;
    const auto boundary = HeaderParam(*contentType, "boundary");
    if (!boundary || boundary->empty()) return parts;
    const std::string delimiter = "--" + *boundary;
    const std::string& body = request.body;
    size_t pos = body.find(delimiter);
    while (pos != std::string::npos) {
        pos += delimiter.size();
        if (body.compare(pos, 2, "--") == 0) break; // closing delimiter
        if (body.compare(pos, 2, "\r\n") != 0) break;
        pos += 2;
        const size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) break;
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for together
        // with it and stays out of the data. A part with no delimiter after it is dropped, while
        // the parts before it are kept.
        const size_t next = body.find("\r\n" + delimiter, headEnd + 4);
        if (next == std::string::npos) break;
        MultipartPartView part;
        part.headers = ParseHeaderLines(std::string_view(body).substr(pos, headEnd - pos));
        part.data = body.substr(headEnd + 4, next - headEnd - 4);
        if (auto cd = FindHeader(part.headers, "Content-Disposition")) {
            part.name = HeaderParam(*cd, "name").value_or("");
            part.fileName = HeaderParam(*cd, "filename");
        }
        part.contentType = FindHeader(part.headers, "Content-Type").value_or("");
        parts.push_back(std::move(part));
        // Skips only the CRLF, leaving pos on the delimiter's dashes, where the top of the loop
        // expects it.
        pos = next + 2;
    }
    return parts;
}

} // namespace testsupport
