// The REST client's requests as the HTTP service receives them (fake HTTP): addresses, headers,
// bodies, the upload's parts, picture and time-out, and how every ending reaches the callback.
#include "net/rest/ApiController.h"

#include "app/core/AppSettings.h"
#include "app/core/CustomLog.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakeHttp.h"
#include "QtTestApp.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using platform::FakeHttp;
using platform::HttpResult;
using platform::HttpState;

namespace {

// QByteArray takes its own copy of the bytes, while the buffer and the reader only point at what
// they are given, so data has to be declared first and outlive both. Bytes that are no readable
// picture give a null QImage, which the callers notice as a size other than 512 by 512.
QImage DecodePng(const std::vector<std::uint8_t>& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    // The buffer isn't opened here because QImageReader opens a closed device for reading by
    // itself.
    QImageReader reader(&buffer, "PNG");
    return reader.read();
}

// One flat colour, so scaling to any size or shape leaves each pixel as it was, and a test can
// compare a single pixel exactly after the lossless PNG round trip.
QImage Picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    return image;
}

// Gives each test a newly created controller wired to its own fake HTTP. The settings and the
// controller are process-wide, so both are put back or destroyed afterwards and no test sees
// another's address.
class ApiControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        previous = AppSettings::Current();
        AppSettings settings = AppSettings::Defaults();
        settings.apiUrl = "http://api.test:3000/api/v1";
        AppSettings::SetCurrent(settings);
        // The controller reads its address when it is created, so an instance left over from
        // elsewhere must go after the settings are changed and before api() creates the next one.
        ApiController::DestroyInstance();
        api().SetHttp(&http);
    }
    void TearDown() override {
        // Runs while the http member still exists: the controller was given a pointer to it, and
        // fixture members are destroyed only after TearDown.
        ApiController::DestroyInstance();
        AppSettings::SetCurrent(previous);
    }
    static ApiController& api() { return ApiController::GetInstance(); }

    // A callback that records how often it ran and with what.
    ApiController::Callback Recorder() {
        // The lambda holds the fixture's this pointer, so it must not run after the test has
        // ended. The result is copied into last and stays readable once the request is over.
        return [this](const HttpResult& r) {
            ++calls;
            last = r;
        };
    }

    FakeHttp http;
    platform::FakeDevice device;
    AppSettings previous;
    // Counts across all recorders of one test; tests that check several requests in turn set it
    // back to 0 between them.
    int calls = 0;
    HttpResult last;
};

} // namespace

TEST_F(ApiControllerTest, LazySingletonTakesTheSettingsAddressWhenCreated) {
    EXPECT_EQ(&ApiController::GetInstance(), &ApiController::GetInstance());
    EXPECT_EQ(api().GetApiUrl(), "http://api.test:3000/api/v1");

    AppSettings other = AppSettings::Current();
    other.apiUrl = "http://elsewhere:9/api/v1";
    AppSettings::SetCurrent(other);
    EXPECT_EQ(api().GetApiUrl(), "http://api.test:3000/api/v1"); // read once, at creation
    // Changing the settings is not enough: the address moves to the new value only when the next
    // api() call builds a new instance.
    ApiController::DestroyInstance();
    EXPECT_EQ(api().GetApiUrl(), "http://elsewhere:9/api/v1");
}

TEST_F(ApiControllerTest, JsonPostsCarryTheHeaderAndTheBodyInKeyOrder) {
    device.deviceId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    device.appVersion = "1.4.2";
    device.platform = platform::RuntimePlatform::Other;
    api().Post(ApiController::END_POINT_UPDATE_DEVICE_DETAILS,
               ApiController::DeviceDetailsParams(device, "nb", "tok-123"), Recorder());
    EXPECT_EQ(device.keptWaits, 1) << "the id goes out only once it is on disk";
    ASSERT_EQ(http.Count(), 1u);
    const auto& sent = http.Last();
    EXPECT_EQ(sent.kind, FakeHttp::Kind::Send);
    EXPECT_EQ(sent.request.method, "POST");
    EXPECT_EQ(sent.request.url, "http://api.test:3000/api/v1/get_device");
    EXPECT_EQ(sent.Header("Content-Type"), "application/json; charset=UTF-8");
    // Compared as literal text, so the order of the keys and the absence of blanks count as well
    // as the values.
    EXPECT_EQ(sent.Body(),
              R"({"device_id":"0f8fad5b-d9cb-469f-a165-70867728950e","device_type":"android","lang":"nb",)"
              R"("push_token":"tok-123","version":"1.4.2"})");
    // Only demands that some limit is set, so the defaults can change without touching this test;
    // the upload's time-out is checked by its exact value further down.
    EXPECT_GT(sent.request.timeoutMs, 0);
    EXPECT_GT(sent.request.maxResponseBytes, 0u);

    api().Post(ApiController::END_POINT_VERSION_CHECKER, ApiController::VersionCheckerParams(device), Recorder());
    EXPECT_EQ(http.Last().request.url, "http://api.test:3000/api/v1/version_checker");
    EXPECT_EQ(http.Last().Body(), R"({"type":"ios","version":"1.4.2"})");

    // The form with its own base address.
    api().Post("http://other:1/api/v1", "/version_checker", ApiController::VersionCheckerParams(device), Recorder());
    // Base and end point are simply joined: the base ends without a slash and the end point brings
    // its own.
    EXPECT_EQ(http.Last().request.url, "http://other:1/api/v1/version_checker");
    EXPECT_EQ(calls, 0); // nothing answered yet
}

// The two bodies agree for iPhone and Android and part only for Other, where the device details
// fall back to "android" and the version check to "ios". Merging the two mappings would break the
// third row.
TEST_F(ApiControllerTest, PlatformTestsOfTheTwoBodiesDiffer) {
    struct Case { platform::RuntimePlatform platform; const char* deviceType; const char* versionType; };
    const Case cases[] = {
        {platform::RuntimePlatform::IPhone, "ios", "ios"},
        {platform::RuntimePlatform::Android, "android", "android"},
        {platform::RuntimePlatform::Other, "android", "ios"},
    };
    for (const auto& c : cases) {
        device.platform = c.platform;
        EXPECT_EQ(ApiController::DeviceDetailsParams(device, "en", "t").at("device_type"), c.deviceType);
        EXPECT_EQ(ApiController::VersionCheckerParams(device).at("type"), c.versionType);
    }
}

TEST_F(ApiControllerTest, PostWithoutParametersStillSendsTheJsonHeaderAndAnEmptyBody) {
    api().Post("/get_device", Recorder());
    ASSERT_EQ(http.Count(), 1u);
    EXPECT_EQ(http.Last().Header("Content-Type"), "application/json; charset=UTF-8");
    // The body must be present and empty, not absent. The ASSERT also guards the dereference that
    // follows.
    ASSERT_TRUE(http.Last().request.body.has_value());
    EXPECT_EQ(*http.Last().request.body, "");
}

TEST_F(ApiControllerTest, UploadSendsTwoPartsNamedImageAndA512PngWithItsTimeout) {
    // 1024 by 768 is not square, so a 512 by 512 result shows that the picture is stretched to the
    // square and its proportions are not kept.
    api().UploadImage(ApiController::END_POINT_UPLOAD_PROFILE_IMAGE, Picture(1024, 768),
                      ApiController::UploadImageParams("/home/p/Pictures/me.jpg", "dev-1"), Recorder());
    ASSERT_EQ(http.Count(), 1u);
    const auto& sent = http.Last();
    EXPECT_EQ(sent.kind, FakeHttp::Kind::Multipart);
    EXPECT_EQ(sent.request.url, "http://api.test:3000/api/v1/upload_image");
    EXPECT_EQ(sent.request.timeoutMs, 120000);
    // A multipart form needs a Content-Type of its own that names the boundary between its parts,
    // so the header used for JSON posts must not be set here.
    EXPECT_FALSE(sent.Header("Content-Type").has_value()); // no JSON header on the form

    const auto& parts = sent.form.parts;
    // The text parameters come first and the picture last. Two parts share the name "image": the
    // first is the path as plain text, without a file name, and the third is the file itself.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "image");
    EXPECT_FALSE(parts[0].fileName.has_value());
    EXPECT_EQ(std::string(parts[0].data.begin(), parts[0].data.end()), "/home/p/Pictures/me.jpg");
    EXPECT_EQ(parts[1].name, "device_id");
    EXPECT_EQ(std::string(parts[1].data.begin(), parts[1].data.end()), "dev-1");
    EXPECT_EQ(parts[2].name, "image");
    EXPECT_EQ(parts[2].fileName, "image.dat");
    EXPECT_EQ(parts[2].contentType, "application/octet-stream");
    const QImage png = DecodePng(parts[2].data);
    EXPECT_EQ(png.size(), QSize(512, 512));
    EXPECT_EQ(png.pixelColor(256, 256), QColor(200, 40, 90));
}

TEST_F(ApiControllerTest, EveryPictureBecomes512By512) {
    // Covers shrinking, a very tall shape, a picture that already fits and enlarging from a single
    // pixel.
    for (const QSize size : {QSize(1024, 768), QSize(10, 3000), QSize(512, 512), QSize(1, 1)}) {
        const QImage png = DecodePng(ApiController::EncodeUploadPicture(Picture(size.width(), size.height())));
        EXPECT_EQ(png.size(), QSize(512, 512)) << size.width() << "x" << size.height();
    }
    // A null picture gives no bytes at all, not a blank PNG.
    EXPECT_TRUE(ApiController::EncodeUploadPicture(QImage()).empty());
}

TEST_F(ApiControllerTest, UploadParamsThatAreNotTextAreWrittenAsText) {
    ApiController::RequestParams params = ApiController::RequestParams::object();
    // n goes in before b and comes out first, so the parts follow the order of insertion; a
    // container that sorts its keys would swap them.
    params["n"] = 5;
    params["b"] = true;
    api().UploadImage("/upload_image", Picture(4, 4), params, Recorder());
    const auto& parts = http.Last().form.parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(std::string(parts[0].data.begin(), parts[0].data.end()), "5");
    EXPECT_EQ(std::string(parts[1].data.begin(), parts[1].data.end()), "true");
}

TEST_F(ApiControllerTest, EveryEndingReachesTheCallbackOnceWithItsState) {
    // A status of 0 stands for no answer at all, as with a time-out or a refused connection.
    struct Case { const char* name; std::function<void(FakeHttp&)> end; HttpState state; int status; };
    const Case cases[] = {
        {"200", [](FakeHttp& h) { h.RespondLast(200, R"({"status":200})"); }, HttpState::Finished, 200},
        {"412", [](FakeHttp& h) { h.RespondLast(412, R"({"status":412})"); }, HttpState::Finished, 412},
        {"timed out", [](FakeHttp& h) { h.FailLast(HttpState::TimedOut, "timed out"); }, HttpState::TimedOut, 0},
        {"error", [](FakeHttp& h) { h.FailLast(HttpState::Error, "refused"); }, HttpState::Error, 0},
    };
    // A 412 is still Finished with a response, because the state tells only whether the server
    // answered. Callers have to look at the status to tell success from refusal.
    for (const auto& c : cases) {
        calls = 0;
        api().Post("/version_checker", ApiController::VersionCheckerParams(device), Recorder());
        c.end(http);
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(last.state, c.state) << c.name;
        EXPECT_EQ(last.Status(), c.status) << c.name;
        EXPECT_EQ(last.response.has_value(), c.state == HttpState::Finished) << c.name;
    }
}

TEST_F(ApiControllerTest, RefusedRequestsEndThroughTheCallbackLaterAndOnce) {
    // A null picture is refused before anything is sent, yet the caller still gets its ending
    // through the callback, after the call has returned.
    api().UploadImage("/upload_image", QImage(), ApiController::UploadImageParams("p", "d"), Recorder());
    EXPECT_EQ(http.Count(), 0u);
    EXPECT_EQ(calls, 0) << "never from inside the call";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return calls > 0; }, 5000));
    EXPECT_EQ(last.state, HttpState::Error);
    EXPECT_NE(last.error.find("no picture"), std::string::npos) << last.error;

    calls = 0;
    // With no HTTP client the call still returns a handle, which stays InProgress until the
    // delayed error arrives.
    api().SetHttp(nullptr);
    auto handle = api().Post("/get_device", Recorder());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->State(), HttpState::InProgress);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return calls > 0; }, 5000));
    EXPECT_EQ(last.state, HttpState::Error);
    EXPECT_EQ(handle->State(), HttpState::Error);
    handle->Abort(); // after the end: nothing more
    // The condition is never true, so this waits its full time and gives a wrong second callback
    // the chance to show up in calls.
    testsupport::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(calls, 1);
}

TEST_F(ApiControllerTest, DecodeResponseNeedsAnAnswer) {
    HttpResult timedOut;
    timedOut.state = HttpState::TimedOut;
    timedOut.error = "timed out";
    // Without an answer there is no body to decode, so the transport's own error text becomes the
    // decoding error.
    const auto none = ApiController::DecodeResponse<ApiModels::UpdoadProfile>(timedOut);
    EXPECT_FALSE(none);
    EXPECT_NE(none.Error().find("timed out"), std::string::npos) << none.Error();

    HttpResult ok;
    ok.state = HttpState::Finished;
    // The optional needs a value before its status and body can be filled in through the arrow.
    ok.response = platform::HttpResponse{};
    ok.response->status = 200;
    const std::string body = R"({"status":200,"data":"http://h/u.png"})";
    ok.response->body.assign(body.begin(), body.end());
    const auto upload = ApiController::DecodeResponse<ApiModels::UpdoadProfile>(ok);
    ASSERT_TRUE(upload) << upload.Error();
    EXPECT_EQ(upload->data, "http://h/u.png");
}

TEST_F(ApiControllerTest, ThePushTokenIsNeverLogged) {
    std::vector<std::string> lines;
    // The sink writes into a local vector by reference, so the previous sink has to be back in
    // place before this test returns.
    auto previousSink = customlog::SetSink([&](LogSeverity, std::string_view line) { lines.emplace_back(line); });
    api().Post("/get_device?device=abc", ApiController::DeviceDetailsParams(device, "en", "SECRET-TOKEN"), Recorder());
    // The server echoes the token in its error message, so the response is a second way for it to
    // reach the log beside the request body.
    http.RespondLast(500, R"({"status":500,"message":"SECRET-TOKEN rejected"})");
    customlog::SetSink(previousSink);
    EXPECT_EQ(calls, 1);
    // With logging switched off there may be no lines, and the loop below then passes without
    // checking anything.
    if (isShowLogs) {
        EXPECT_FALSE(lines.empty());
    }
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("SECRET-TOKEN"), std::string::npos) << line;
        EXPECT_EQ(line.find("device=abc"), std::string::npos) << line; // no query in the log
    }
}
