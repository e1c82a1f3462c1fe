#pragma once

#include "net/protocol/JsonDecode.h"

#include <cstdint>
#include <string>

// Answer records of the REST API; the JSON keys are the field names exactly and a missing key
// leaves its field empty or 0. Decode with protocol::DecodeText<ApiModels::ErrorResponse>(body)
// or ApiController::DecodeResponse<...>(result).
class ApiModels {
public:
    ApiModels() = delete;

    struct ErrorResponse {
        std::int32_t status = 0;
        std::string message; // shown by the start-up screen's retry popup
        bool operator==(const ErrorResponse&) const = default;
    };

    // The answer of "/version_checker" with HTTP status 412.
    struct VersionCheckerResponse {
        struct Data {
            std::int32_t is_force_update = 0; // 1: the update is required before use
            bool operator==(const Data&) const = default;
        };
        std::int32_t status = 0;
        std::string message;
        Data data; // a missing "data" reads as an optional update
        bool operator==(const VersionCheckerResponse&) const = default;
    };

    // The answer of "/upload_image" (the name is the server contract's own).
    struct UpdoadProfile {
        std::int32_t status = 0;
        std::string message;
        std::string data; // the stored picture's address
        bool operator==(const UpdoadProfile&) const = default;
    };
};
