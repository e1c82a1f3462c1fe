/*
 * Sends the client's REST requests through the bound HTTP service and reports each outcome to a
 * callback. The Post overloads build an address and pass it to Send, while UploadImage builds a
 * multipart form itself; both check their input first and then wrap the callback in Logged. A
 * request that fails those checks goes to FailLater, which returns a RefusedCall, so the caller
 * handles it like a request that was sent. SetHttp has to be called on the instance before any
 * request can leave.
 */
#include "net/rest/ApiController.h"

#include "app/core/AppSettings.h"
#include "app/core/CustomLog.h"
#include "platform/IDevice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTimer>

namespace {

// Holds the one instance for both GetInstance and DestroyInstance. A unique_ptr, unlike a plain
// static object, can be emptied and filled again.
std::unique_ptr<ApiController>& InstanceSlot() {
    static std::unique_ptr<ApiController> instance;
    return instance;
}

// Addresses may carry a query; the log shows none of it.
std::string ForLog(const std::string& url) { return url.substr(0, url.find('?')); }

// A request refused before it reached the HTTP service: it still ends through the callback, once,
// on a later turn of the event loop, like every other request.
class RefusedCall : public platform::IHttpCall, public std::enable_shared_from_this<RefusedCall> {
public:
    RefusedCall(std::string why, ApiController::Callback callback) : _why(std::move(why)), _callback(std::move(callback)) {}

    // Kept apart from the constructor because shared_from_this needs a shared_ptr that already
    // owns the object. The lambda's self keeps the call alive until delivery, even if the caller
    // drops the handle.
    void Start() {
        auto deliver = [self = shared_from_this()] { self->End(platform::HttpState::Error); };
        if (QCoreApplication::instance()) QTimer::singleShot(0, QCoreApplication::instance(), deliver);
        else deliver(); // no event loop to defer to (a tool without an application object)
    }
    // Runs the callback at once, inside Abort; the delivery still queued by Start then finds the
    // state changed and does nothing.
    void Abort() override { End(platform::HttpState::Aborted); }
    platform::HttpState State() const override { return _state; }

private:
    void End(platform::HttpState state) {
        // Abort and the queued delivery both end here. The first one sets the state and the second
        // returns, so the callback cannot run twice. Setting the state before the callback also
        // covers a callback that calls Abort itself.
        if (_state != platform::HttpState::InProgress) return;
        _state = state;
        platform::HttpResult result;
        result.state = state;
        result.error = state == platform::HttpState::Aborted ? "aborted" : _why;
        if (auto cb = std::move(_callback)) cb(result);
    }

    std::string _why;
    ApiController::Callback _callback;
    platform::HttpState _state = platform::HttpState::InProgress;
};

// Logs how the request ended (state and status only: bodies may hold the push token).
ApiController::Callback Logged(std::string what, ApiController::Callback callback) {
    return [what = std::move(what), callback = std::move(callback)](const platform::HttpResult& result) {
        if (result.Finished())
            CustomLog::Log(ApiController::TAG, what + " answered " + std::to_string(result.Status()));
        else
            CustomLog::LogWarning(ApiController::TAG, what + " ended " + platform::ToString(result.state) +
                                                          (result.error.empty() ? "" : ": " + result.error));
        // Runs after the log line, so whatever the callback logs or sends comes later in the log.
        // An empty callback is allowed.
        if (callback) callback(result);
    };
}

// A string is taken as it is, because dump would put quotes around it: abc stays abc, not "abc".
// Other values use their JSON text, such as 5 or true.
std::string ParamText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

// Copies the address, so a later settings change does not reach an existing instance; SetApiUrl
// does.
ApiController::ApiController() : _currentApiUrl(AppSettings::Current().apiUrl) {}

ApiController& ApiController::GetInstance() {
    auto& slot = InstanceSlot();
    if (!slot) slot.reset(new ApiController());
    return *slot;
}

// References from GetInstance dangle after this. The next instance starts with no HTTP service and
// default time-outs, so SetHttp must be called again.
void ApiController::DestroyInstance() { InstanceSlot().reset(); }

// The error is logged immediately, while the callback waits for the event loop when there is one.
// The returned handle is never null.
platform::HttpHandle ApiController::FailLater(const std::string& why, Callback callback) {
    CustomLog::LogError(TAG, why);
    auto call = std::make_shared<RefusedCall>(why, std::move(callback));
    call->Start();
    return call;
}

platform::HttpHandle ApiController::Post(const std::string& apiEndpoint, Callback callback) {
    return Send(_currentApiUrl + apiEndpoint, "POST", std::nullopt, std::move(callback));
}

platform::HttpHandle ApiController::Post(const std::string& apiEndpoint, const RequestParams& requestParams,
                                         Callback callback) {
    return Send(_currentApiUrl + apiEndpoint, "POST", requestParams, std::move(callback));
}

// Uses the given base for this request only. The two strings are joined as they stand, so the
// slash must come from one of them; the END_POINT constants already begin with it.
platform::HttpHandle ApiController::Post(const std::string& apiBaseUrl, const std::string& apiEndpoint,
                                         const RequestParams& requestParams, Callback callback) {
    return Send(apiBaseUrl + apiEndpoint, "POST", requestParams, std::move(callback));
}

platform::HttpHandle ApiController::Send(const std::string& apiUrlWithEndpoint, const std::string& method,
                                         const std::optional<RequestParams>& requestParams, Callback callback) {
    const std::string what = method + " " + ForLog(apiUrlWithEndpoint);
    if (!_http) return FailLater(what + ": no HTTP service bound", std::move(callback));
    // A default-constructed RequestParams is JSON null and is refused here. An empty object passes
    // and sends "{}", while nullopt sends no body at all.
    if (requestParams && !requestParams->is_object())
        return FailLater(what + ": request parameters are not a map", std::move(callback));

    platform::HttpRequest request;
    request.method = method;
    request.url = apiUrlWithEndpoint;
    request.headers.emplace_back("Content-Type", JSON_CONTENT_TYPE);
    // No parameters: an empty body (Content-Length 0), still with the JSON header.
    request.body = requestParams ? requestParams->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                                 : std::string();
    request.timeoutMs = _jsonTimeoutMs;
    request.maxResponseBytes = MAX_RESPONSE_BYTES;
    CustomLog::Log(TAG, what);
    return _http->Send(request, Logged(what, std::move(callback)));
}

// An empty result stands for both a null picture and a failed PNG encoding; UploadImage treats the
// two alike. A 1024 x 768 picture has its width halved and its height cut to two thirds.
std::vector<std::uint8_t> ApiController::EncodeUploadPicture(const QImage& picture) {
    if (picture.isNull()) return {};
    // The readable copy: every picture becomes 512 x 512, its aspect ratio not kept.
    const QImage copy = picture.scaled(UPLOAD_IMAGE_SIZE, UPLOAD_IMAGE_SIZE, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGBA8888);
    QByteArray png;
    // The buffer writes straight into png, which is declared first so that it outlives the buffer.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!copy.save(&buffer, "PNG")) return {};
    return {png.begin(), png.end()};
}

platform::HttpHandle ApiController::UploadImage(const std::string& apiBaseUrl, const QImage& texture2D,
                                                const RequestParams& requestParams, Callback callback) {
    // Here apiBaseUrl is appended to the current base; in the three-string Post the parameter of
    // that name replaces it.
    const std::string url = _currentApiUrl + apiBaseUrl;
    const std::string what = "upload " + ForLog(url);
    if (!_http) return FailLater(what + ": no HTTP service bound", std::move(callback));
    // Unlike in Send, null is accepted and means a form with no text fields.
    if (!requestParams.is_null() && !requestParams.is_object())
        return FailLater(what + ": request parameters are not a map", std::move(callback));
    // Scaling and encoding run on the calling thread before this function returns, so they come
    // after the cheaper checks.
    std::vector<std::uint8_t> png = EncodeUploadPicture(texture2D);
    if (png.empty()) return FailLater(what + ": no picture to upload", std::move(callback));

    platform::MultipartForm form;
    if (requestParams.is_object())
        for (auto it = requestParams.begin(); it != requestParams.end(); ++it)
            form.parts.push_back(platform::FormPart::Text(it.key(), ParamText(it.value())));
    const std::string fieldName = "image";
    // The move empties png, so this must stay its last use. With UploadImageParams the form has
    // two parts named "image": the local path as text, then the file.
    form.parts.push_back(platform::FormPart::File(fieldName, fieldName + ".dat", "application/octet-stream", std::move(png)));
    CustomLog::Log(TAG, what);
    return _http->PostMultipart(url, form, _uploadTimeoutMs, Logged(what, std::move(callback)));
}

ApiController::RequestParams ApiController::DeviceDetailsParams(const platform::IDevice& device, const std::string& lang,
                                                                const std::string& pushToken) {
    RequestParams params = RequestParams::object();
    device.WaitKept();
    params["device_id"] = device.DeviceUniqueIdentifier();
    params["device_type"] = device.Platform() == platform::RuntimePlatform::IPhone ? "ios" : "android";
    params["lang"] = lang;
    params["push_token"] = pushToken;
    params["version"] = device.AppVersion();
    return params;
}

ApiController::RequestParams ApiController::VersionCheckerParams(const platform::IDevice& device) {
    RequestParams params = RequestParams::object();
    // The fallback is the reverse of DeviceDetailsParams: a platform that is neither Android nor
    // iPhone counts as "ios" here and as "android" there.
    params["type"] = device.Platform() == platform::RuntimePlatform::Android ? "android" : "ios";
    params["version"] = device.AppVersion();
    return params;
}

ApiController::RequestParams ApiController::UploadImageParams(const std::string& localImagePath,
                                                              const std::string& deviceId) {
    RequestParams params = RequestParams::object();
    // Only the path text goes in here; UploadImage adds the picture's bytes from its QImage.
    params["image"] = localImagePath;
    params["device_id"] = deviceId;
    return params;
}
