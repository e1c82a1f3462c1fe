// The REST answers as the callers decode them.
#include "net/rest/ApiModels.h"

#include <gtest/gtest.h>

using protocol::DecodeText;

TEST(ApiModelsDecode, AnswersOfTheThreeEndpoints) {
    // The payload also carries "store", which the checks leave out: a key the model doesn't know
    // must not spoil the decoding.
    const auto update = DecodeText<ApiModels::VersionCheckerResponse>(
        R"({"status":412,"message":"Update available","data":{"is_force_update":1,"store":"x"}})");
    ASSERT_TRUE(update) << update.Error();
    EXPECT_EQ(update->status, 412);
    EXPECT_EQ(update->message, "Update available");
    EXPECT_EQ(update->data.is_force_update, 1);

    const auto optional = DecodeText<ApiModels::VersionCheckerResponse>(R"({"status":412,"message":"m"})");
    ASSERT_TRUE(optional) << optional.Error();
    EXPECT_EQ(optional->data.is_force_update, 0); // no data: the update is optional

    const auto error = DecodeText<ApiModels::ErrorResponse>(R"({"status":500,"message":"Device store is down"})");
    ASSERT_TRUE(error) << error.Error();
    // The parentheses around the expected value are needed because the preprocessor would
    // otherwise split it at the comma inside the braces.
    EXPECT_EQ(*error, (ApiModels::ErrorResponse{500, "Device store is down"}));

    const auto upload = DecodeText<ApiModels::UpdoadProfile>(
        R"({"status":200,"message":"ok","data":"http://127.0.0.1:3000/uploads/ab.png"})");
    ASSERT_TRUE(upload) << upload.Error();
    EXPECT_EQ(upload->data, "http://127.0.0.1:3000/uploads/ab.png");

    // An empty object decodes successfully into a default value, so a successful decode alone
    // doesn't prove that the server sent a status or an address.
    EXPECT_EQ(DecodeText<ApiModels::UpdoadProfile>("{}").Value(), ApiModels::UpdoadProfile{});
}

TEST(ApiModelsDecode, WrongTypesAndNonJsonBodiesAreErrors) {
    struct Case { const char* body; const char* reason; };
    // Each reason is searched for inside the error text, so it may be only a part of it. An empty
    // body counts as malformed, unlike "{}", which decodes.
    const Case cases[] = {
        {R"({"status":"200"})", "status: expected an integer"},
        {R"({"data":{"url":"x"}})", "data: expected text, got object"},
        {R"({"data":"x","message":["a"]})", "message: expected text"},
        {"<html>502 Bad Gateway</html>", "malformed JSON"},
        {"", "malformed JSON"},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeText<ApiModels::UpdoadProfile>(c.body);
        EXPECT_FALSE(decoded) << c.body;
        EXPECT_NE(decoded.Error().find(c.reason), std::string::npos) << c.body << ": " << decoded.Error();
    }
    // A JSON true is not taken as 1, and the reason gives the path from the outer object down to
    // the key.
    const auto badData = DecodeText<ApiModels::VersionCheckerResponse>(R"({"data":{"is_force_update":true}})");
    EXPECT_FALSE(badData);
    EXPECT_NE(badData.Error().find("data.is_force_update: expected an integer"), std::string::npos) << badData.Error();
}
