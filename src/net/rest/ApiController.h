#pragma once

#include "net/protocol/Decoded.h"
#include "net/protocol/JsonDecode.h"
#include "net/rest/ApiModels.h"
#include "platform/IHttp.h"

#include <nlohmann/json.hpp>

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform { class IDevice; }

// The client's few REST requests: device registration, version check, profile picture upload.
// It interprets no answer: each caller gets the finished request with its state and response
// (status, body) and decides. A lazily created singleton bound to the platform HTTP service; its
// base address is the API address of the app settings (command line > WHOVOTE_API_URL >
// settings file > build default) read when the instance is created.
class ApiController {
public:
    static constexpr const char* TAG = "[ApiController] ";
    static constexpr const char* END_POINT_UPDATE_DEVICE_DETAILS = "/get_device";
    static constexpr const char* END_POINT_VERSION_CHECKER = "/version_checker";
    static constexpr const char* END_POINT_UPLOAD_PROFILE_IMAGE = "/upload_image";
    static constexpr const char* JSON_CONTENT_TYPE = "application/json; charset=UTF-8";
    static constexpr int UPLOAD_TIMEOUT_MS = 120'000;
    static constexpr int UPLOAD_IMAGE_SIZE = 512;
    // Our choice for the JSON requests (the upload has its own): a silent server must not hold
    // the start-up screen for ever. Answers are small; anything larger is refused.
    static constexpr int JSON_TIMEOUT_MS = 30'000;
    static constexpr std::size_t MAX_RESPONSE_BYTES = 1024 * 1024;

    // A map of text to JSON value, kept in insertion order: the body's keys go out in that order.
    using RequestParams = nlohmann::ordered_json;
    // Called exactly once, on the UI thread, never from inside the call that sent the request.
    using Callback = std::function<void(const platform::HttpResult&)>;

    static ApiController& GetInstance();
    // Tests start from a fresh instance (it reads the settings' address again when re-created).
    static void DestroyInstance();

    void SetHttp(platform::IHttp* http) { _http = http; }
    platform::IHttp* Http() const { return _http; }
    const std::string& GetApiUrl() const { return _currentApiUrl; }
    // Tests shorten the time-outs to see one run out; the game keeps the defaults.
    void SetTimeouts(int jsonTimeoutMs, int uploadTimeoutMs) {
        _jsonTimeoutMs = jsonTimeoutMs;
        _uploadTimeoutMs = uploadTimeoutMs;
    }
    void SetApiUrl(std::string url) { _currentApiUrl = std::move(url); }

    // POST to the base address + endpoint, without a body.
    platform::HttpHandle Post(const std::string& apiEndpoint, Callback callback);
    // POST to the base address + endpoint with requestParams as one JSON object.
    platform::HttpHandle Post(const std::string& apiEndpoint, const RequestParams& requestParams, Callback callback);
    platform::HttpHandle Post(const std::string& apiBaseUrl, const std::string& apiEndpoint,
                              const RequestParams& requestParams, Callback callback);
    // The worker behind the Posts: "Content-Type: application/json; charset=UTF-8" always, also
    // with no body; the body is the params as one UTF-8 JSON object when given.
    platform::HttpHandle Send(const std::string& apiUrlWithEndpoint, const std::string& method,
                              const std::optional<RequestParams>& requestParams, Callback callback);
    // multipart/form-data POST to the base address + apiBaseUrl (an endpoint path): one text field
    // per param in order, then the picture stretched to 512 x 512 as a PNG file part named
    // "image" ("image.dat", application/octet-stream); 120 s time-out, no JSON header.
    platform::HttpHandle UploadImage(const std::string& apiBaseUrl, const QImage& texture2D,
                                     const RequestParams& requestParams, Callback callback);

    // The bodies the program sends.
    // "/get_device": device_id (with "-"), device_type ("ios" on iPhone, else "android"), lang,
    // push_token, version.
    static RequestParams DeviceDetailsParams(const platform::IDevice& device, const std::string& lang,
                                             const std::string& pushToken);
    // "/version_checker": type ("android" on Android, else "ios"), version.
    static RequestParams VersionCheckerParams(const platform::IDevice& device);
    // "/upload_image" text fields: image (the picked picture's local path), device_id.
    static RequestParams UploadImageParams(const std::string& localImagePath, const std::string& deviceId);

    // The 512 x 512 PNG the upload sends; empty for a null picture.
    static std::vector<std::uint8_t> EncodeUploadPicture(const QImage& picture);

    // An answer's body decoded as T; an error when the request did not finish with a response.
    template <class T>
    static protocol::Decoded<T> DecodeResponse(const platform::HttpResult& result) {
        if (!result.response)
            return protocol::Decoded<T>::Fail(std::string("no response (") + platform::ToString(result.state) +
                                              (result.error.empty() ? "" : ": " + result.error) + ")");
        return protocol::DecodeText<T>(result.response->Text());
    }

private:
    ApiController();
    platform::HttpHandle FailLater(const std::string& why, Callback callback);

    platform::IHttp* _http = nullptr;
    std::string _currentApiUrl;
    int _jsonTimeoutMs = JSON_TIMEOUT_MS;
    int _uploadTimeoutMs = UPLOAD_TIMEOUT_MS;
};
