/*
 * Runs QtHttp against a scripted server on this machine and checks both ends: what the server
 * recorded and what the callback received. Most tests go through Await, which sends one request,
 * waits for its callback and checks that it came later and on the application's thread. The
 * outcomes are Finished for any HTTP status, and Error, TimedOut or Aborted otherwise. The abort
 * and destruction tests call Send themselves, since they need the handle or expect no callback at
 * all.
 */
#include "platform/qt/QtHttp.h"

#include "LocalHttpServer.h"
#include "QtTestApp.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using platform::FormPart;
using platform::HttpRequest;
using platform::HttpResult;
using platform::HttpState;
using testsupport::ScriptedAnswer;

namespace {

class QtHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object must exist before a test body runs, because the callback in Await
        // asks it for its thread.
        testsupport::EnsureQtApp();
        ASSERT_TRUE(server.Start());
    }

    // Sends and waits for the one callback; counts calls to catch a second one.
    HttpResult Await(const std::function<platform::HttpHandle(platform::HttpCallback)>& send, int timeoutMs = 10000) {
        // Set back for each request, so in tests that loop the count covers only the latest one.
        calls = 0;
        std::optional<HttpResult> got;
        // The returned handle is dropped at once and the answer is still expected, so a request
        // must not depend on its caller holding the handle.
        send([&](const HttpResult& r) {
            ++calls;
            got = r;
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        });
        EXPECT_FALSE(got.has_value()) << "callback ran inside the call";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return got.has_value(); }, timeoutMs));
        // Give a wrongly repeated callback the chance to show up.
        QCoreApplication::processEvents();
        // If the wait ran out, a default result is returned, so the caller's checks fail in the
        // ordinary way instead of reading an empty optional.
        return got.value_or(HttpResult{});
    }

    testsupport::LocalHttpServer server;
    // Declared after the server and so destroyed before it: the client is gone before the server
    // it talks to.
    platform::QtHttp http;
    int calls = 0;
};

TEST_F(QtHttpTest, JsonPostCarriesHeadersAndBodyAndDeliversTheAnswer) {
    server.SetAnswer("/api/v1/get_device", ScriptedAnswer::Json(200, R"({"status":200,"message":"ok"})"));
    HttpRequest request;
    request.method = "POST";
    request.url = server.Url("/api/v1/get_device");
    request.headers = {{"Content-Type", "application/json; charset=UTF-8"}, {"X-Trace", "a b"}};
    request.body = R"({"device_id":"d-1","lang":"nb","name":"Ærlig"})";

    const HttpResult result = Await([&](auto cb) { return http.Send(request, cb); });

    ASSERT_EQ(server.RequestCount(), 1u);
    const auto& got = server.LastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/api/v1/get_device");
    // The lookup uses another case than the request did, since HTTP header names do not depend on
    // case. The answer's header is read the same way below.
    EXPECT_EQ(got.Header("content-type"), "application/json; charset=UTF-8");
    EXPECT_EQ(got.Header("X-Trace"), "a b");
    // The body holds a letter outside ASCII, so this also shows that the UTF-8 bytes are sent
    // without being converted.
    EXPECT_EQ(got.body, *request.body);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.state, HttpState::Finished);
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->status, 200);
    EXPECT_EQ(result.response->Text(), R"({"status":200,"message":"ok"})");
    EXPECT_EQ(result.response->Header("CONTENT-TYPE"), "application/json; charset=utf-8");
}

TEST_F(QtHttpTest, AnyHttpStatusIsFinishedWithItsBody) {
    // Qt's network replies count 4xx and 5xx as errors. QtHttp must still give them as Finished
    // with status and body, so that callers can read the server's message.
    for (int status : {201, 400, 412, 500}) {
        server.QueueAnswer(ScriptedAnswer::Json(status, R"({"message":"m"})"));
        HttpRequest request;
        request.method = "POST";
        request.url = server.Url("/api/v1/version_checker");
        request.body = "{}";
        const HttpResult result = Await([&](auto cb) { return http.Send(request, cb); });
        EXPECT_EQ(result.state, HttpState::Finished) << status;
        EXPECT_EQ(result.Status(), status);
        EXPECT_EQ(result.response ? result.response->Text() : "", R"({"message":"m"})");
    }
}

TEST_F(QtHttpTest, PostWithoutBodyKeepsItsHeaderAndSendsNothing) {
    HttpRequest request;
    request.method = "POST";
    request.url = server.Url("/api/v1/x");
    request.headers = {{"Content-Type", "application/json; charset=UTF-8"}};
    const HttpResult result = Await([&](auto cb) { return http.Send(request, cb); });
    ASSERT_TRUE(result.Finished());
    const auto& got = server.LastRequest();
    EXPECT_EQ(got.Header("Content-Type"), "application/json; charset=UTF-8");
    // Leaving the length header out and sending it as 0 are both accepted.
    EXPECT_EQ(got.Header("Content-Length").value_or("0"), "0");
    EXPECT_TRUE(got.body.empty());
}

TEST_F(QtHttpTest, MultipartKeepsTwoPartsOfTheSameNameInOrder) {
    // The data has a zero byte, line ends, a byte above 127 and two hyphens like those that begin
    // a boundary, so treating it as text or cutting at the zero would show in the comparison
    // below.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0x00, 0x00, 0xff, '-', '-'};
    platform::MultipartForm form;
    form.parts.push_back(FormPart::Text("image", "/home/p/Pictures/me.png"));
    form.parts.push_back(FormPart::Text("device_id", "0f8fad5b-d9cb-469f-a165-70867728950e"));
    form.parts.push_back(FormPart::File("image", "image.dat", "application/octet-stream", png));

    const HttpResult result =
        Await([&](auto cb) { return http.PostMultipart(server.Url("/api/v1/upload_image"), form, 120000, cb); });

    ASSERT_TRUE(result.Finished());
    const auto& got = server.LastRequest();
    EXPECT_EQ(got.method, "POST");
    // rfind with position 0 looks only at the start of the string, so this checks the prefix and
    // leaves the boundary's own text open.
    EXPECT_EQ(got.Header("Content-Type").value_or("").rfind("multipart/form-data; boundary=", 0), 0u);
    const auto parts = testsupport::ParseMultipart(got);
    ASSERT_EQ(parts.size(), 3u);
    // The first and third parts share the name "image", so only their position tells them apart;
    // the file name is present on the third alone.
    EXPECT_EQ(parts[0].name, "image");
    EXPECT_FALSE(parts[0].fileName);
    EXPECT_EQ(parts[0].data, "/home/p/Pictures/me.png");
    EXPECT_EQ(parts[1].name, "device_id");
    EXPECT_EQ(parts[2].name, "image");
    EXPECT_EQ(parts[2].fileName, "image.dat");
    EXPECT_EQ(parts[2].contentType, "application/octet-stream");
    EXPECT_EQ(parts[2].data, std::string(png.begin(), png.end()));
}

TEST_F(QtHttpTest, SilentServerEndsInTimedOutWithoutResponse) {
    server.SetDefaultAnswer(ScriptedAnswer::Silent());
    platform::MultipartForm form;
    form.parts.push_back(FormPart::Text("a", "b"));
    // The request may take 200 ms while Await allows 10 seconds, so it is the client's own limit
    // that ends it.
    const HttpResult result =
        Await([&](auto cb) { return http.PostMultipart(server.Url("/api/v1/upload_image"), form, 200, cb); });
    EXPECT_EQ(result.state, HttpState::TimedOut);
    EXPECT_FALSE(result.response);
    EXPECT_EQ(calls, 1);

    HttpRequest request;
    request.url = server.Url("/slow");
    request.timeoutMs = 200;
    EXPECT_EQ(Await([&](auto cb) { return http.Send(request, cb); }).state, HttpState::TimedOut);
}

TEST_F(QtHttpTest, AnswerWithinTheTimeOutFinishes) {
    ScriptedAnswer slow = ScriptedAnswer::Json(200, "{}");
    // 50 ms is far below the limit of 5000 ms, so having a limit must not disturb an answer that
    // is merely late.
    slow.delayMs = 50;
    server.SetDefaultAnswer(slow);
    HttpRequest request;
    request.url = server.Url("/a");
    request.timeoutMs = 5000;
    EXPECT_EQ(Await([&](auto cb) { return http.Send(request, cb); }).state, HttpState::Finished);
}

struct PictureCase {
    std::size_t bodyBytes;
    std::size_t limit;
    bool finishes;
    friend void PrintTo(const PictureCase& c, std::ostream* os) {
        *os << c.bodyBytes << " bytes, limit " << c.limit;
    }
};

// QtHttpTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class QtHttpPictureTest : public QtHttpTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(QtHttpPictureTest, ByteLimitRefusesLargerBodies) {
    ScriptedAnswer answer;
    answer.headers = {{"Content-Type", "image/png"}};
    answer.body = std::string(GetParam().bodyBytes, 'x');
    server.SetDefaultAnswer(answer);
    const HttpResult result =
        Await([&](auto cb) { return http.GetPicture(server.Url("/pfp/p1.png"), GetParam().limit, cb); });
    EXPECT_EQ(server.LastRequest().method, "GET");
    EXPECT_EQ(calls, 1);
    if (GetParam().finishes) {
        EXPECT_EQ(result.state, HttpState::Finished);
        EXPECT_EQ(result.response ? result.response->body.size() : 0u, GetParam().bodyBytes);
    } else {
        EXPECT_EQ(result.state, HttpState::Error);
        // A body over the limit is not delivered in part: the whole response is missing and the
        // error text gives the reason.
        EXPECT_FALSE(result.response);
        EXPECT_NE(result.error.find("larger than"), std::string::npos) << result.error;
    }
}

// The limit itself is allowed: 1000 bytes pass with a limit of 1000 and 1001 do not. The 3 MiB
// body goes far past 64 KiB, and an empty body is still a finished answer.
INSTANTIATE_TEST_SUITE_P(Limits, QtHttpPictureTest,
                         ::testing::Values(PictureCase{1000, 1000, true}, PictureCase{1001, 1000, false},
                                           PictureCase{3 * 1024 * 1024, 64 * 1024, false},
                                           PictureCase{0, 10, true}));

TEST_F(QtHttpTest, AbortEndsTheRequestOnceBeforeAbortReturns) {
    server.SetDefaultAnswer(ScriptedAnswer::Silent());
    int aborted = 0;
    HttpRequest request;
    request.url = server.Url("/held");
    auto handle = http.Send(request, [&](const HttpResult& r) {
        EXPECT_EQ(r.state, HttpState::Aborted);
        ++aborted;
    });
    // The abort has to hit a request that is really in flight, so the test first waits until the
    // server has seen it.
    ASSERT_TRUE(server.WaitForRequests(1));
    handle->Abort();
    // Nothing is waited for between Abort and this check, so the callback must have run inside
    // Abort.
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(handle->State(), HttpState::Aborted);
    handle->Abort();
    // The condition is never true, so this simply lets 50 ms pass in which a second callback could
    // arrive.
    testsupport::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(aborted, 1);
}

TEST_F(QtHttpTest, UnusableAddressesFailLaterNotInside) {
    // In turn a scheme that is not HTTP, a path without a host, plain words and a scheme with
    // nothing after it. Await also checks that these failures are not reported from inside Send.
    for (const char* url : {"ftp://127.0.0.1/x", "/api/v1/get_device", "not a url", "http://"}) {
        HttpRequest request;
        request.url = url;
        const HttpResult result = Await([&](auto cb) { return http.Send(request, cb); });
        EXPECT_EQ(result.state, HttpState::Error) << url;
        EXPECT_EQ(calls, 1) << url;
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(QtHttpTest, ClosedPortIsAnError) {
    // The address is taken while the server is still running, since it has to name the port that
    // is closed on the next line.
    const std::string url = server.Url("/x");
    server.Stop();
    HttpRequest request;
    request.url = url;
    const HttpResult result = Await([&](auto cb) { return http.Send(request, cb); });
    EXPECT_EQ(result.state, HttpState::Error);
    EXPECT_FALSE(result.error.empty());
}

TEST_F(QtHttpTest, DestroyingTheClientDropsCallbacksOfRequestsInFlight) {
    server.SetDefaultAnswer(ScriptedAnswer::Silent());
    int called = 0;
    {
        // The inner block ends the client's life while its request is still unanswered. The
        // callback must not run then or later, because what it captured may be gone by that time.
        platform::QtHttp shortLived;
        HttpRequest request;
        request.url = server.Url("/held");
        auto handle = shortLived.Send(request, [&](const HttpResult&) { ++called; });
        ASSERT_TRUE(server.WaitForRequests(1));
    }
    testsupport::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(called, 0);
}

} // namespace

namespace {

// "/hop/N" redirects to "/hop/N+1" until `last`, which answers 200; "/loop" redirects to itself.
void ServeRedirectChain(testsupport::LocalHttpServer& server, int last) {
    // The handler outlives this function, so it copies last and refers only to the server, which
    // belongs to the fixture.
    server.SetHandler([&server, last](const testsupport::RecordedHttpRequest& r) -> std::optional<ScriptedAnswer> {
        ScriptedAnswer a;
        if (r.path == "/loop") {
            a.status = 302;
            a.headers = {{"Location", server.Url("/loop")}};
            return a;
        }
        if (r.path.rfind("/hop/", 0) != 0) return std::nullopt;
        // The five characters of "/hop/" are skipped, so "/hop/3" gives 3 and, while last is
        // larger, redirects to "/hop/4".
        const int n = std::stoi(r.path.substr(5));
        if (n >= last) {
            a.body = "done";
            return a;
        }
        a.status = 302;
        a.headers = {{"Location", server.Url("/hop/" + std::to_string(n + 1))}};
        return a;
    });
}

} // namespace

// Redirects are followed up to five hops, never fifty: a loop or a long chain ends in an error.
TEST_F(QtHttpTest, RedirectsStopAfterFiveHops) {
    struct Case { const char* path; int last; bool finishes; std::size_t requests; };
    // With last at 5, the requests for hops 0 to 5 make six, five of them redirects, and the chain
    // finishes. With last at 6, hop 5 redirects as well; that sixth redirect is not followed, so
    // there are again six requests but an error. The loop stops at the same count.
    for (const Case& c : {Case{"/hop/0", 5, true, 6}, Case{"/hop/0", 6, false, 6}, Case{"/loop", 0, false, 6}}) {
        SCOPED_TRACE(std::string(c.path) + " to " + std::to_string(c.last));
        // The server's count runs on through all cases, so each case compares only the difference.
        const std::size_t before = server.RequestCount();
        ServeRedirectChain(server, c.last);
        const HttpResult result =
            Await([&](auto cb) { return http.GetPicture(server.Url(c.path), 1024, cb); });
        EXPECT_EQ(result.state, c.finishes ? HttpState::Finished : HttpState::Error) << result.error;
        if (c.finishes) { EXPECT_EQ(result.response ? result.response->Text() : "", "done"); }
        EXPECT_EQ(server.RequestCount() - before, c.requests);
    }
}
