/*
 * Keeps each request in a deque and ends it only when the test, a responder or an abort supplies a
 * result. The three sending methods fill a Recorded and pass it to Record, which gives it an index
 * and a handle. Each way of answering leads to Complete, the one place that applies the size
 * limit, sets the final state and runs the callback. Handles find their request by index and hold
 * a weak pointer to _alive, which expires when the record is cleared or the client is destroyed.
 */
#include "platform/fakes/FakeHttp.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {
class FakeCall : public IHttpCall {
public:
    FakeCall(FakeHttp* owner, std::size_t index, std::weak_ptr<bool> alive)
        : _owner(owner), _index(index), _alive(std::move(alive)) {}
    // Does nothing once the request has ended or the record is gone. Otherwise the callback runs
    // inside this call, with state Aborted.
    void Abort() override {
        if (_alive.lock() && _index < _owner->Count() && _owner->At(_index).Pending())
            _owner->Fail(_index, HttpState::Aborted, "aborted");
    }
    HttpState State() const override {
        // After Clear or the client's end the old state can no longer be read, so even a request
        // that had finished reports Aborted.
        if (!_alive.lock() || _index >= _owner->Count()) return HttpState::Aborted;
        return _owner->At(_index).state;
    }

private:
    FakeHttp* _owner;
    std::size_t _index;
    std::weak_ptr<bool> _alive;
};
} // namespace

FakeHttp::~FakeHttp() { *_alive = false; }

// Borrows the response's lookup, so request headers are matched without regard to case too.
std::optional<std::string> FakeHttp::Recorded::Header(std::string_view name) const {
    HttpResponse asResponse;
    asResponse.headers = request.headers;
    return asResponse.Header(name);
}

HttpHandle FakeHttp::Record(Recorded recorded) {
    // The size before the push is the index the new entry will have. Entries are never removed
    // singly, so it stays right until Clear.
    auto handle = std::make_shared<FakeCall>(this, _requests.size(), _alive);
    recorded.handle = handle;
    _requests.push_back(std::move(recorded));
    return handle;
}

HttpHandle FakeHttp::Send(const HttpRequest& request, HttpCallback done) {
    Recorded r;
    r.kind = Kind::Send;
    r.request = request;
    r.maxBytes = request.maxResponseBytes;
    r.done = std::move(done);
    return Record(std::move(r));
}

// maxBytes stays 0 here, which Complete takes as no limit.
HttpHandle FakeHttp::PostMultipart(const std::string& url, const MultipartForm& form, int timeoutMs,
                                   HttpCallback done, const HttpHeaders& headers) {
    Recorded r;
    r.kind = Kind::Multipart;
    r.request.method = "POST";
    r.request.url = url;
    r.request.headers = headers;
    r.request.timeoutMs = timeoutMs;
    r.form = form;
    r.done = std::move(done);
    return Record(std::move(r));
}

HttpHandle FakeHttp::GetPicture(const std::string& url, std::size_t maxBytes, HttpCallback done) {
    Recorded r;
    r.kind = Kind::Picture;
    r.request.method = "GET";
    r.request.url = url;
    r.request.maxResponseBytes = maxBytes;
    r.maxBytes = maxBytes;
    r.done = std::move(done);
    return Record(std::move(r));
}

std::size_t FakeHttp::PendingCount() const {
    return static_cast<std::size_t>(std::count_if(_requests.begin(), _requests.end(),
                                                  [](const Recorded& r) { return r.Pending(); }));
}

void FakeHttp::Complete(std::size_t index, HttpResult result) {
    Recorded& r = _requests.at(index);
    // A second answer to the same request is ignored, so its callback runs at most once.
    if (!r.Pending()) return;
    // A body of exactly maxBytes passes: with a limit of 10, 10 bytes finish and 11 end in Error.
    // This holds for plain requests with a limit as well as for pictures.
    if (result.response && r.maxBytes > 0 && result.response->body.size() > r.maxBytes) {
        result.state = HttpState::Error;
        result.error = "response larger than " + std::to_string(r.maxBytes) + " bytes";
        result.tooLarge = true;
        result.response.reset();
    }
    if (result.state != HttpState::Finished) result.response.reset();
    r.state = result.state;
    // The callback is moved out and the state set before it runs, so a nested answer to this
    // request finds it no longer pending.
    HttpCallback done = std::move(r.done);
    r.done = nullptr;
    if (done) done(result); // may send new requests: `r` is not touched after this
}

void FakeHttp::Respond(std::size_t index, int status, const std::string& body, const HttpHeaders& headers) {
    HttpResult result;
    result.state = HttpState::Finished;
    result.response = HttpResponse{status, headers, std::vector<std::uint8_t>(body.begin(), body.end())};
    Complete(index, std::move(result));
}

// With no request recorded the index wraps around, and at() in Complete throws std::out_of_range.
void FakeHttp::RespondLast(int status, const std::string& body, const HttpHeaders& headers) {
    Respond(_requests.size() - 1, status, body, headers);
}

void FakeHttp::Fail(std::size_t index, HttpState state, const std::string& error) {
    HttpResult result;
    result.state = state;
    result.error = error;
    Complete(index, std::move(result));
}

void FakeHttp::FailLast(HttpState state, const std::string& error) { Fail(_requests.size() - 1, state, error); }

std::size_t FakeHttp::RunPending() {
    if (!_responder) return 0;
    std::size_t answered = 0;
    // Requests sent by a callback are answered too, on the same run.
    for (std::size_t i = 0; i < _requests.size(); ++i) {
        // The size is read again on each pass, which is how requests added by a callback are
        // reached. Those the responder declines stay pending for a later run.
        if (!_requests[i].Pending()) continue;
        if (auto result = _responder(_requests[i])) {
            Complete(i, std::move(*result));
            ++answered;
        }
    }
    return answered;
}

void FakeHttp::Clear() {
    *_alive = false;
    // A fresh pointer makes the weak pointers in old handles expire. Without it, an old handle
    // with index 0 would act on the first request sent after the clear.
    _alive = std::make_shared<bool>(true);
    _requests.clear();
}

} // namespace platform
