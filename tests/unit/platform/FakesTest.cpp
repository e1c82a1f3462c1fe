// The fakes stand in for the real services in every layer's tests, so they must keep the same
// promises: typed preferences, byte limits, one callback per request, answers never inside the call.
#include "platform/fakes/FakeMediaPicker.h"
#include "platform/fakes/FakePlatform.h"

#include <gtest/gtest.h>

using platform::HttpResult;
using platform::HttpState;

namespace {

// Checks the fake HTTP client, the bundle of fake platform services and the fake media picker on
// their own. A call is recorded and held; its callback runs later, when the test answers it
// directly or lets RunPending hand out prepared answers. The tests therefore follow one pattern:
// make the call, check that nothing has come back where that matters, release the answer, then
// compare what the callbacks stored. The callbacks write to locals by reference, so the answers
// have to be released while those locals live.
TEST(FakeHttpTest, RecordsAndAnswersEachRequestOnce) {
    platform::FakeHttp http;
    std::vector<HttpResult> results;
    platform::HttpRequest request;
    request.method = "POST";
    request.url = "http://127.0.0.1:3000/api/v1/get_device";
    request.headers = {{"Content-Type", "application/json; charset=UTF-8"}};
    request.body = "{}";
    http.Send(request, [&](const HttpResult& r) { results.push_back(r); });
    // Sending must not run the callback itself, or code under test would see an order of events
    // that it never meets with real requests.
    EXPECT_TRUE(results.empty());
    // The header was set as "Content-Type" and is looked up in lower case, so the lookup has to
    // ignore case.
    EXPECT_EQ(http.Last().Header("content-type"), "application/json; charset=UTF-8");
    EXPECT_EQ(http.PendingCount(), 1u);
    http.RespondLast(412, R"({"data":{"is_force_update":1}})");
    // The request was already answered with 412, so this second answer must neither reach the
    // callback nor replace the first one.
    http.RespondLast(200);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].state, HttpState::Finished);
    EXPECT_EQ(results[0].Status(), 412);
    EXPECT_EQ(http.PendingCount(), 0u);
}

TEST(FakeHttpTest, PictureLimitAbortAndResponder) {
    platform::FakeHttp http;
    std::vector<HttpState> states;
    auto record = [&](const HttpResult& r) { states.push_back(r.state); };
    http.GetPicture("http://x/p.png", 4, record);
    // Five bytes against a limit of four: the result is an Error although the status is 200.
    http.RespondLast(200, "12345");
    auto handle = http.GetPicture("http://x/q.png", 4, record);
    handle->Abort();
    // A second abort has to stay silent; the expected list holds a single Aborted.
    handle->Abort();
    // Returning nullopt leaves a request held. Of the two below only ok.png is answered, with one
    // byte and so within its limit, while held.png stays pending.
    http.SetResponder([](const platform::FakeHttp::Recorded& r) -> std::optional<HttpResult> {
        if (r.request.url.find("ok") == std::string::npos) return std::nullopt;
        HttpResult result;
        result.state = HttpState::Finished;
        result.response = platform::HttpResponse{200, {}, {'1'}};
        return result;
    });
    http.GetPicture("http://x/ok.png", 4, record);
    http.GetPicture("http://x/held.png", 4, record);
    EXPECT_EQ(http.RunPending(), 1u);
    EXPECT_EQ(states, (std::vector<HttpState>{HttpState::Error, HttpState::Aborted, HttpState::Finished}));
    EXPECT_EQ(http.PendingCount(), 1u);
}

TEST(FakePlatformTest, HappyPathAnswersComeOnRunPending) {
    platform::FakePlatform fake;
    platform::Platform p = fake.Bundle();
    ASSERT_TRUE(p.IsComplete());

    std::optional<platform::PushDependencyStatus> status;
    std::optional<std::string> token;
    // The token is requested from inside the first answer, so RunPending also has to serve calls
    // that are added while it runs. Dependency check, token and review make the three answers
    // expected at least.
    p.push->CheckAndFixDependencies([&](platform::PushDependencyStatus s) {
        status = s;
        p.push->GetToken([&](std::optional<std::string> t) { token = t; });
    });
    std::optional<platform::ReviewFlowAnswer> review;
    p.review->RequestReviewFlow([&](const platform::ReviewFlowAnswer& a) { review = a; });
    EXPECT_FALSE(status);
    EXPECT_GE(fake.RunPending(), 3u);
    EXPECT_EQ(status, platform::PushDependencyStatus::Available);
    EXPECT_EQ(token, platform::FakePlatform::TOKEN);
    ASSERT_TRUE(review);
    // The review flow is answered, but without a ticket, so callers have to cope with an answer
    // that carries none.
    EXPECT_FALSE(review->ticket);

    // A test holds a call back and answers it itself.
    fake.push.dependency.ClearAutoAnswer();
    // The status still holds Available from the first part, so the later change to
    // UnavailableOther can only come from this call.
    p.push->CheckAndFixDependencies([&](platform::PushDependencyStatus s) { status = s; });
    fake.RunPending();
    EXPECT_EQ(fake.push.dependency.Count(), 1u);
    // Runs the callback directly: the status is checked right after it with no RunPending in
    // between.
    fake.push.dependency.Answer(platform::PushDependencyStatus::UnavailableOther);
    EXPECT_EQ(status, platform::PushDependencyStatus::UnavailableOther);
}

TEST(FakePlatformTest, PickerFollowsTheSharedPermissions) {
    platform::FakePlatform fake;
    platform::Platform p = fake.Bundle();
    std::vector<std::optional<std::string>> paths;
    auto cb = [&](std::optional<std::string> path) { paths.push_back(path); };
    p.permissions->SetAnswer(platform::PermissionKind::Photos, platform::Permission::Denied);
    // The permission is returned at once, while a path would come through the callback. A denied
    // pick makes no callback at all, which is why the final list has two entries for three picks.
    EXPECT_EQ(p.picker->PickImageFromGallery(cb, "", "image/*"), platform::Permission::Denied);
    p.permissions->SetAnswer(platform::PermissionKind::Photos, platform::Permission::Granted);
    p.picker->QueueAnswer(platform::PickSource::Gallery, "/tmp/a.png");
    EXPECT_EQ(p.picker->PickImageFromGallery(cb, "", "image/*"), platform::Permission::Granted);
    // Changes the fake behind p.picker, as the bundle refers to the fake's own services. Without a
    // camera the callback still comes, with no path.
    fake.picker.hasCamera = false;
    p.picker->TakePicture(cb, -1, true, platform::PreferredCamera::Default);
    fake.RunPending();
    EXPECT_EQ(paths, (std::vector<std::optional<std::string>>{"/tmp/a.png", std::nullopt}));
}

TEST(FakePlatformTest, ReachabilityAndLocalizationBehaveLikeTheRealOnes) {
    platform::FakePlatform fake;
    std::vector<bool> changes;
    auto sub = fake.reachability.OnReachabilityChanged().Subscribe([&](bool v) { changes.push_back(v); });
    fake.reachability.SetReachable(false);
    fake.reachability.SetSystemReachable(true);
    // Three calls are expected to give only two notifications, one for going offline and one for
    // coming back, so a call that does not change the result stays silent.
    fake.reachability.SetOverride(std::nullopt);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    fake.localization.SetTable("en", {{"NeedPlayers", "Need {[MinPlayer]} players"}});
    // The {[MinPlayer]} placeholder is filled from the argument of the same name.
    EXPECT_EQ(fake.localization.Translate("NeedPlayers", {{"MinPlayer", "3"}}), "Need 3 players");
    // An unknown key comes back as its own text and is noted in missingKeys, so a test can find
    // texts that lack a translation.
    EXPECT_EQ(fake.localization.Translate("Missing"), "Missing");
    EXPECT_EQ(fake.localization.missingKeys.count("Missing"), 1u);
    // Only "en" was given a table, so switching to "de" is refused.
    EXPECT_FALSE(fake.localization.SetCurrentLanguage("de"));
}

} // namespace

namespace {

TEST(FakeMediaPickerTest, AnAnswerForEitherSourceGoesToTheFirstHeldPickOnce) {
    platform::FakeMediaPicker picker;
    std::optional<std::string> gallery, camera;
    // Separate flags are needed because an empty path is a valid answer and looks the same as no
    // answer yet.
    bool galleryAnswered = false, cameraAnswered = false;
    picker.TakePicture([&](std::optional<std::string> p) { camera = p; cameraAnswered = true; }, -1, true,
                       platform::PreferredCamera::Default);
    // Queued after the pick was made and without naming a source, so it has to find the camera
    // pick that is already waiting.
    picker.QueueAnswerAny(std::string("/tmp/any.png"));
    EXPECT_EQ(picker.RunPending(), 1u);
    EXPECT_TRUE(cameraAnswered);
    EXPECT_EQ(camera, std::optional<std::string>("/tmp/any.png"));

    picker.PickImageFromGallery([&](std::optional<std::string> p) { gallery = p; galleryAnswered = true; }, "", "image/*");
    // The earlier answer is used up, so this pick stays held and its callback does not run.
    EXPECT_EQ(picker.RunPending(), 0u) << "the answer was used once";
    EXPECT_FALSE(galleryAnswered);
    // An empty answer counts as an answer too: RunPending reports one and the callback runs
    // without a path.
    picker.QueueAnswerAny(std::nullopt);
    EXPECT_EQ(picker.RunPending(), 1u);
    EXPECT_TRUE(galleryAnswered);
    EXPECT_FALSE(gallery.has_value());
}

} // namespace
