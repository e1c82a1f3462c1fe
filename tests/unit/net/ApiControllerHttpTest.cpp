// The REST client over the real Qt HTTP service against a local HTTP server: what arrives on the
// wire, the answers, and a time-out (real time, short, with generous waits).
#include "net/rest/ApiController.h"

#include "LocalHttpServer.h"
#include "QtTestApp.h"
#include "app/core/AppSettings.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/qt/QtHttp.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using platform::HttpResult;
using platform::HttpState;
using testsupport::ScriptedAnswer;

namespace {

// A fixture that gives each test its own local server and a freshly made controller. The
// controller is one shared instance for the whole process and is handed the address of the `http`
// member, so TearDown destroys it while that member still exists; left alive, it could outlast the
// service it was given.
class ApiControllerHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        ASSERT_TRUE(server.Start());
        ApiController::DestroyInstance();
        api().SetHttp(&http);
        api().SetApiUrl(server.Url("/api/v1"));
    }
    void TearDown() override { ApiController::DestroyInstance(); }
    static ApiController& api() { return ApiController::GetInstance(); }

    // The callback captures the fixture itself and keeps only the latest result, so a test that
    // sends several requests sets `calls` back to 0 before each later one.
    ApiController::Callback Recorder() {
        return [this](const HttpResult& r) {
            ++calls;
            last = r;
        };
    }
    // Returns whether a first callback came in time, not how many came: tests check `calls`
    // themselves afterwards. `calls` must be 0 when the request is sent, or this returns after the
    // short extra wait with the previous result still in `last`.
    bool AwaitCallback(int timeoutMs = 10000) {
        const bool arrived = testsupport::WaitUntil([&] { return calls > 0; }, timeoutMs);
        testsupport::WaitUntil([] { return false; }, 50); // room for a wrong second call
        return arrived;
    }

    testsupport::LocalHttpServer server;
    platform::QtHttp http;
    platform::FakeDevice device;
    int calls = 0;
    HttpResult last;
};

} // namespace

TEST_F(ApiControllerHttpTest, DeviceRegistrationOnTheWire) {
    server.SetAnswer("/api/v1/get_device", ScriptedAnswer::Json(200, R"({"status":200,"message":"ok"})"));
    device.appVersion = "2.0.1";
    api().Post(ApiController::END_POINT_UPDATE_DEVICE_DETAILS, ApiController::DeviceDetailsParams(device, "sv", "tök"),
               Recorder());
    ASSERT_TRUE(AwaitCallback());
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(server.RequestCount(), 1u);
    const auto request = server.LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/get_device");
    EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=UTF-8");
    const auto body = nlohmann::ordered_json::parse(request.body);
    // An ordered_json keeps the keys in the order they were sent, so this pins the order of the
    // five fields as well as their values, while whitespace on the wire does not matter. The "ö"
    // also shows that the push token travels as UTF-8.
    EXPECT_EQ(body.dump(), R"({"device_id":")" + device.deviceId +
                               R"(","device_type":"android","lang":"sv","push_token":"tök","version":"2.0.1"})");

    EXPECT_EQ(last.state, HttpState::Finished);
    EXPECT_EQ(last.Status(), 200);
    const auto answer = ApiController::DecodeResponse<ApiModels::ErrorResponse>(last);
    ASSERT_TRUE(answer) << answer.Error();
    EXPECT_EQ(answer->message, "ok");
}

TEST_F(ApiControllerHttpTest, EmptyPostHasTheJsonHeaderAndNoBody) {
    api().Post("/version_checker", Recorder());
    ASSERT_TRUE(AwaitCallback());
    const auto request = server.LastRequest();
    EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(request.Header("Content-Length"), "0");
    EXPECT_TRUE(request.body.empty());
}

TEST_F(ApiControllerHttpTest, StatusesOtherThan200AreFinishedAnswersForTheCaller) {
    struct Case { int status; const char* body; };
    const Case cases[] = {
        {412, R"({"status":412,"message":"update","data":{"is_force_update":1}})"},
        {500, R"({"status":500,"message":"down"})"},
        {404, ""},
    };
    for (const auto& c : cases) {
        calls = 0;
        server.QueueAnswer(ScriptedAnswer::Json(c.status, c.body));
        api().Post(ApiController::END_POINT_VERSION_CHECKER, ApiController::VersionCheckerParams(device), Recorder());
        ASSERT_TRUE(AwaitCallback()) << c.status;
        EXPECT_EQ(calls, 1);
        // An HTTP error status is not a transport error: the state stays Finished and the body
        // arrives unchanged. Even the empty 404 body comes with a response object, unlike a
        // time-out, which has none.
        EXPECT_EQ(last.state, HttpState::Finished) << c.status;
        EXPECT_EQ(last.Status(), c.status);
        ASSERT_TRUE(last.response.has_value());
        EXPECT_EQ(last.response->Text(), c.body);
    }
    // This relies on the 404 case standing last in `cases`, since `last` holds the result of the
    // final round.
    const auto update = ApiController::DecodeResponse<ApiModels::VersionCheckerResponse>(last);
    EXPECT_FALSE(update); // the empty 404 body is no record
}

TEST_F(ApiControllerHttpTest, UploadMultipartLayoutAndPictureSize) {
    server.SetAnswer("/api/v1/upload_image",
                     ScriptedAnswer::Json(200, R"({"status":200,"message":"ok","data":"http://h/uploads/x.png"})"));
    // Neither square nor 512 on any side, so the 512 by 512 found at the end can only come from
    // resizing before the upload.
    QImage picture(900, 300, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    api().UploadImage(ApiController::END_POINT_UPLOAD_PROFILE_IMAGE, picture,
                      ApiController::UploadImageParams("/tmp/picked photo.jpg", device.deviceId), Recorder());
    ASSERT_TRUE(AwaitCallback());
    EXPECT_EQ(calls, 1);
    const auto request = server.LastRequest();
    EXPECT_EQ(request.path, "/api/v1/upload_image");
    ASSERT_TRUE(request.Header("Content-Type").has_value());
    // rfind with position 0 tests for a prefix; the full header goes on with a boundary that
    // differs between requests.
    EXPECT_EQ(request.Header("Content-Type")->rfind("multipart/form-data", 0), 0u) << *request.Header("Content-Type");

    const auto parts = testsupport::ParseMultipart(request);
    // Two parts share the name "image": the first is a plain field with the picked path, the last
    // the picture's bytes. Only their position and the file name tell them apart, so the order is
    // checked too.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "image");
    EXPECT_FALSE(parts[0].fileName.has_value());
    EXPECT_EQ(parts[0].data, "/tmp/picked photo.jpg");
    EXPECT_EQ(parts[1].name, "device_id");
    EXPECT_EQ(parts[1].data, device.deviceId);
    EXPECT_EQ(parts[2].name, "image");
    EXPECT_EQ(parts[2].fileName, "image.dat");
    EXPECT_EQ(parts[2].contentType, "application/octet-stream");
    QByteArray png = QByteArray::fromStdString(parts[2].data);
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "PNG");
    EXPECT_EQ(reader.size(), QSize(512, 512));

    const auto uploaded = ApiController::DecodeResponse<ApiModels::UpdoadProfile>(last);
    ASSERT_TRUE(uploaded) << uploaded.Error();
    EXPECT_EQ(uploaded->data, "http://h/uploads/x.png");
}

TEST_F(ApiControllerHttpTest, ATimeOutReachesTheCallbackOnceWithItsState) {
    server.SetDefaultAnswer(ScriptedAnswer::Silent());
    // Far below the 10000 ms that AwaitCallback allows, so a slow machine still sees the time-out
    // arrive.
    api().SetTimeouts(300, 300);

    api().Post("/get_device", ApiController::DeviceDetailsParams(device, "en", "t"), Recorder());
    ASSERT_TRUE(AwaitCallback());
    EXPECT_EQ(last.state, HttpState::TimedOut);
    EXPECT_FALSE(last.response.has_value());

    // Without this reset AwaitCallback would return early, and the Post's TimedOut still in `last`
    // would pass for the upload's.
    calls = 0;
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    api().UploadImage("/upload_image", picture, ApiController::UploadImageParams("p", "d"), Recorder());
    ASSERT_TRUE(AwaitCallback());
    EXPECT_EQ(last.state, HttpState::TimedOut);
    testsupport::WaitUntil([] { return false; }, 500); // well past the time-out: still one call
    EXPECT_EQ(calls, 1);
}

TEST_F(ApiControllerHttpTest, NoServerIsAnErrorOnce) {
    // Taken while the server is still up; after Stop nothing listens at that address, so the
    // request fails without any HTTP status.
    const std::string url = server.Url("/api/v1");
    server.Stop();
    api().SetApiUrl(url);
    api().Post("/get_device", Recorder());
    ASSERT_TRUE(AwaitCallback());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last.state, HttpState::Error);
}
