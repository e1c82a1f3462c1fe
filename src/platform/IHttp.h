#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Finished: an HTTP answer arrived, whatever its status. Error: no usable answer (connection,
// TLS, DNS, a body over the byte limit). TimedOut: the request's own time-out ran out.
// Aborted: the caller aborted it.
enum class HttpState { InProgress, Finished, Error, TimedOut, Aborted };

const char* ToString(HttpState state);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    std::vector<std::uint8_t> body;

    std::string Text() const { return std::string(body.begin(), body.end()); }
    // First header of that name, compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
};

struct HttpResult {
    HttpState state = HttpState::InProgress;
    std::string error;                    // why it did not finish, for the log
    bool tooLarge = false;                // ended because the answer was over maxResponseBytes
    std::optional<HttpResponse> response; // present exactly when state is Finished

    bool Finished() const { return state == HttpState::Finished; }
    int Status() const { return response ? response->status : 0; }
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::optional<std::string> body; // sent as is (UTF-8 JSON for the REST calls)
    int timeoutMs = 0;               // whole-request time-out; 0 leaves it to the transport
    std::size_t maxResponseBytes = 0; // 0: no limit
};

// One part of a multipart/form-data body. Text fields carry their UTF-8 text as data.
struct FormPart {
    std::string name;
    std::vector<std::uint8_t> data;
    std::optional<std::string> fileName; // set for a file part
    std::string contentType;             // empty for a text field

    static FormPart Text(std::string name, std::string_view value);
    static FormPart File(std::string name, std::string fileName, std::string contentType,
                         std::vector<std::uint8_t> data);
};

// Parts go on the wire in this order; two parts may share a name.
struct MultipartForm {
    std::vector<FormPart> parts;
};

// A request in flight. Dropping the handle does not cancel the request.
class IHttpCall {
public:
    virtual ~IHttpCall() = default;
    // Ends the request with state Aborted; the callback runs before Abort returns.
    // Does nothing once the request has completed.
    virtual void Abort() = 0;
    virtual HttpState State() const = 0;
};
using HttpHandle = std::shared_ptr<IHttpCall>;

// Called exactly once per request, on the UI thread, never from inside the call that started it.
using HttpCallback = std::function<void(const HttpResult&)>;

// The HTTP client. TLS certificates are always verified.
class IHttp {
public:
    virtual ~IHttp() = default;

    virtual HttpHandle Send(const HttpRequest& request, HttpCallback done) = 0;
    // POST of a multipart/form-data body; headers are added to the request.
    virtual HttpHandle PostMultipart(const std::string& url, const MultipartForm& form, int timeoutMs,
                                     HttpCallback done, const HttpHeaders& headers = {}) = 0;
    // GET of a picture; an answer whose body would exceed maxBytes ends in Error.
    virtual HttpHandle GetPicture(const std::string& url, std::size_t maxBytes, HttpCallback done) = 0;
};

} // namespace platform
