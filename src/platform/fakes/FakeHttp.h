#pragma once

#include "platform/IHttp.h"

#include <deque>

namespace platform {

// Records every request and lets the test answer it. Answers run when the test calls Respond,
// Fail or RunPending, never from inside Send, as on the real client.
//
//   FakeHttp http;
//   api.Post("/get_device", params, cb);
//   EXPECT_EQ(http.Last().request.url, ".../get_device");
//   http.RespondLast(200, R"({"status":200})");
class FakeHttp : public IHttp {
public:
    enum class Kind { Send, Multipart, Picture };
    struct Recorded {
        Kind kind = Kind::Send;
        HttpRequest request; // method, url, headers, body, timeout (also filled for the other kinds)
        MultipartForm form;  // Multipart only
        std::size_t maxBytes = 0;
        HttpCallback done;
        HttpState state = HttpState::InProgress;
        HttpHandle handle;

        bool Pending() const { return state == HttpState::InProgress; }
        std::string Body() const { return request.body.value_or(std::string{}); }
        std::optional<std::string> Header(std::string_view name) const;
    };
    // Given a pending request, the result to answer it with on RunPending (nullopt: leave it).
    using Responder = std::function<std::optional<HttpResult>(const Recorded&)>;

    ~FakeHttp() override;

    HttpHandle Send(const HttpRequest& request, HttpCallback done) override;
    HttpHandle PostMultipart(const std::string& url, const MultipartForm& form, int timeoutMs,
                             HttpCallback done, const HttpHeaders& headers = {}) override;
    HttpHandle GetPicture(const std::string& url, std::size_t maxBytes, HttpCallback done) override;

    // Every request so far, oldest first; references stay valid.
    const std::deque<Recorded>& Requests() const { return _requests; }
    const Recorded& At(std::size_t index) const { return _requests.at(index); }
    const Recorded& Last() const { return _requests.back(); }
    std::size_t Count() const { return _requests.size(); }
    std::size_t PendingCount() const;

    // Answers request `index` with an HTTP response (state Finished). A picture whose body is
    // over its byte limit ends in Error as on the real client.
    void Respond(std::size_t index, int status, const std::string& body = {}, const HttpHeaders& headers = {});
    void RespondLast(int status, const std::string& body = {}, const HttpHeaders& headers = {});
    // Ends request `index` without a response (Error, TimedOut or Aborted).
    void Fail(std::size_t index, HttpState state = HttpState::Error, const std::string& error = "fake failure");
    void FailLast(HttpState state = HttpState::Error, const std::string& error = "fake failure");
    void Complete(std::size_t index, HttpResult result);

    // Answers still-pending requests through the responder; returns how many were answered.
    void SetResponder(Responder responder) { _responder = std::move(responder); }
    std::size_t RunPending();
    // Forget the record (pending requests are dropped without a callback).
    void Clear();

private:
    HttpHandle Record(Recorded recorded);
    std::deque<Recorded> _requests;
    Responder _responder;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace platform
