#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

using Headers = std::vector<std::pair<std::string, std::string>>;

// One request as it arrived on the wire.
struct RecordedHttpRequest {
    std::string method;  // "POST"
    std::string target;  // path with query, "/api/v1/get_device?x=1"
    std::string path;    // path without query
    Headers headers;     // in arrival order, names as sent
    std::string body;    // raw bytes (chunked bodies already joined)

    // First header of that name, compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
};

// What the server does with a request.
struct ScriptedAnswer {
    int status = 200;
    Headers headers;       // Content-Length and Connection are added
    std::string body;
    int delayMs = 0;       // wait this long before answering
    bool noAnswer = false; // keep the connection open and never answer (time-out tests)

    static ScriptedAnswer Json(int status, std::string body);
    static ScriptedAnswer Silent();
};

// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests of HTTP clients. It runs on the
// thread that created it, so the test's Qt event loop must run (WaitForRequests does that, as do
// QTRY_… and QSignalSpy::wait). Answer order: queued answers first (one each, in order), then the
// handler, then the answer for the request's path, then the default (200, empty body).
//
//   testsupport::LocalHttpServer server;
//   ASSERT_TRUE(server.Start());
//   server.SetAnswer("/api/v1/get_device", ScriptedAnswer::Json(200, R"({"status":200})"));
//   client.Post(server.Url("/api/v1/get_device"), ...);
//   ASSERT_TRUE(server.WaitForRequests(1));
//   EXPECT_EQ(server.Requests()[0].Header("Content-Type"), "application/json; charset=UTF-8");
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool Start();
    void Stop();
    int Port() const;
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(std::string_view path = {}) const;

    void SetDefaultAnswer(ScriptedAnswer answer);
    void SetAnswer(const std::string& path, ScriptedAnswer answer);
    void QueueAnswer(ScriptedAnswer answer);
    void SetHandler(std::function<std::optional<ScriptedAnswer>(const RecordedHttpRequest&)> handler);
    // Requests larger than this are answered 413 and the connection closed (default 64 MiB).
    void SetMaxRequestBytes(std::size_t bytes);

    std::vector<RecordedHttpRequest> Requests() const;
    std::size_t RequestCount() const;
    const RecordedHttpRequest& LastRequest() const;
    // Runs the event loop until at least n requests have arrived or timeoutMs passed.
    bool WaitForRequests(std::size_t n, int timeoutMs = 10000);
    // Connections open right now (a client that gave up closes its own).
    std::size_t OpenConnections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

// Splits a multipart/form-data body (as a test received it) into its parts.
struct MultipartPartView {
    Headers headers;
    std::string name;                    // from Content-Disposition
    std::optional<std::string> fileName; // from Content-Disposition
    std::string contentType;
    std::string data;
};
// The boundary comes from the request's Content-Type; an empty list when it cannot be read.
std::vector<MultipartPartView> ParseMultipart(const RecordedHttpRequest& request);

} // namespace testsupport
