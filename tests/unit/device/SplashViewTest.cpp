// The start-up sequence: waits, push readiness, token, registration, version check, popups.
#include "StartupFixture.h"

#include "app/splash/SplashView.h"
#include "state/GameManager.h"

namespace {
// Only the end of each address. RequestsTo and Answer take these paths, while the registration
// test checks the full URL.
constexpr const char* GET_DEVICE = "/get_device";
constexpr const char* VERSION = "/version_checker";
constexpr const char* ANDROID_URL = "https://play.example.com/store/apps/details?id=app.whovote";
constexpr const char* IOS_URL = "https://apps.example.com/app/whovote/id1";
} // namespace

// Plays the start-up sequence on a simulated clock with fake services. One second after the start
// the splash looks at the network and the push service, then asks for a token, registers the
// device, checks the version and opens the player entry screen or an update popup. Retry goes back
// a different distance for each failure: a missing network or push service starts everything
// again, a missing token or refused registration returns to the token request, and a failed
// version check repeats only itself.
class SplashTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        game = Root()->AddChild("GameManager")->AddComponent<GameManager>();
        // Not Menu, so that the Menu state seen later must come from the splash.
        game->SetGameState(GameState::Game);
        SplashView::Services s;
        s.device = &fake.device;
        s.reachability = &fake.reachability;
        s.push = &fake.push;
        s.store = &fake.store;
        s.localization = &fake.localization;
        s.popups = &popups;
        s.navigation = &navigation;
        s.languageSelector = &languageSelector;
        s.androidStoreUrl = ANDROID_URL;
        s.iosStoreUrl = IOS_URL;
        // Passed as a function that reads the member each time, so a test can change the readiness
        // in the middle of a run.
        s.isPushInitialized = [this] { return pushReady; };
        splash = SplashView::Create(Root(), s);
    }

    // Shows the splash and runs its first frame at time 0: the sequence starts there.
    void ShowSplash() {
        splash->GetElement()->SetActive(true);
        engine->Tick(0);
    }
    double Now() const { return engine->Clock().UnscaledTime(); }
    // Ticks in steps of 0.1 s until `t` seconds since the start.
    void RunUntil(double t) {
        // Takes a point in time and not a duration: after RunUntil(1.0), RunUntil(1.2) moves on by
        // 0.2 s. A time already reached does nothing.
        if (t > Now()) engine->Advance(t - Now(), 0.1);
    }
    // Runs to the token request and answers it.
    void ReachRegistration(const std::string& token = "token-1") {
        ShowSplash();
        RunUntil(1.0);
        // A failed ASSERT leaves only this helper, not the test that called it, so the first
        // failure reported is the one to look at.
        ASSERT_EQ(fake.push.tokenRequests, 1);
        fake.push.token.Answer(token);
        ASSERT_EQ(RequestsTo(GET_DEVICE).size(), 1u);
    }
    void ReachVersionCheck() {
        ReachRegistration();
        Answer(GET_DEVICE, 200, R"({"status":200,"message":"Device stored"})");
        ASSERT_EQ(RequestsTo(VERSION).size(), 1u);
    }

    GameManager* game = nullptr;
    SplashView* splash = nullptr;
    bool pushReady = true;
};

TEST_F(SplashTest, StartingPutsTheMenuStateHidesTheLanguageButtonAndTheDebugConsole) {
    ShowSplash();
    EXPECT_EQ(game->GetGameState(), GameState::Menu);
    EXPECT_EQ(languageSelector.calls, std::vector<std::string>{"Visible(false)"});
    EXPECT_FALSE(splash->DebugConsole()->ActiveSelf());
    EXPECT_TRUE(splash->IsRoutineRunning());
}

TEST_F(SplashTest, NoInternetThenRetryWithTheNetworkBackGoesOnAfterAFurtherSecond) {
    fake.reachability.SetReachable(false);
    ShowSplash();
    RunUntil(0.9);
    EXPECT_FALSE(popups.infoVisible) << "the no-internet popup waits 1 s";
    RunUntil(1.0);
    EXPECT_EQ(popups.Text(), "NoInternet");
    EXPECT_EQ(popups.info->button1, "Retry");
    EXPECT_FALSE(popups.HasSecondButton());
    RunUntil(5.0);
    // Four more seconds bring neither a second popup nor a token request, so nothing goes on until
    // the player presses Retry.
    EXPECT_EQ(popups.infoShown, 1) << "the run ended at the popup";
    EXPECT_EQ(fake.push.tokenRequests, 0);

    fake.reachability.SetReachable(true);
    // Retry begins with the first wait again, so the token request is due at 5 + 1 = 6 s and must
    // not be there at 5.9 s.
    popups.PressButton1(); // at 5 s
    EXPECT_FALSE(popups.infoVisible);
    RunUntil(5.9);
    EXPECT_EQ(fake.push.tokenRequests, 0);
    RunUntil(6.0);
    EXPECT_EQ(fake.push.tokenRequests, 1);
    EXPECT_FALSE(popups.infoVisible);
}

TEST_F(SplashTest, AReadyPushServiceReachesTheTokenRequestOneSecondAfterTheStart) {
    ShowSplash();
    RunUntil(0.9);
    EXPECT_EQ(fake.push.tokenRequests, 0);
    RunUntil(1.0);
    EXPECT_EQ(fake.push.tokenRequests, 1);
    RunUntil(1.2);
    // The token has not been answered yet. The routine does not wait for it, and the rest of the
    // sequence is driven by the answers as they come in.
    EXPECT_FALSE(splash->IsRoutineRunning()) << "the routine ends one frame after asking";
}

TEST_F(SplashTest, APushServiceNotReadyAtOneSecondFailsAtTwoSecondsEvenIfReadyInBetween) {
    pushReady = false;
    ShowSplash();
    RunUntil(1.5);
    pushReady = true; // ready in between: not looked at again
    RunUntil(1.9);
    EXPECT_FALSE(popups.infoVisible);
    // The service is looked at once, at 1 s. A negative result is held back for one more second,
    // so the popup is due at 2 s and must still be missing at 1.9 s.
    RunUntil(2.0);
    EXPECT_EQ(popups.Text(), "Something went wrong!");
    EXPECT_EQ(popups.info->button1, "Retry");
    EXPECT_EQ(fake.push.tokenRequests, 0);

    // Retry starts the whole sequence again: 1 s later, with the service ready, the token.
    popups.PressButton1();
    EXPECT_FALSE(popups.infoVisible);
    RunUntil(2.9);
    EXPECT_EQ(fake.push.tokenRequests, 0);
    RunUntil(3.0);
    EXPECT_EQ(fake.push.tokenRequests, 1);
}

TEST_F(SplashTest, RestartingStopsThePreviousRun) {
    ShowSplash();
    RunUntil(0.5);
    // The new run begins its wait at 0.5 s and asks at 1.5 s. If the old run were still alive, it
    // would ask at 1.0 s, and the count would reach 2 in the end.
    splash->Init();
    RunUntil(1.0);
    EXPECT_EQ(fake.push.tokenRequests, 0) << "the first run was stopped";
    RunUntil(1.5);
    EXPECT_EQ(fake.push.tokenRequests, 1);
    RunUntil(4.0);
    EXPECT_EQ(fake.push.tokenRequests, 1);
}

TEST_F(SplashTest, ATokenRequestWithoutATokenOffersARetryOfTheTokenOnly) {
    ShowSplash();
    RunUntil(1.0);
    fake.push.token.Answer(std::nullopt);
    EXPECT_EQ(popups.Text(), "Something went wrong!");
    EXPECT_EQ(fake.http.Count(), 0u);
    // Every Retry sends a new token request, so the three answers in this test belong to three
    // requests. Only the last one holds a usable token and leads to a registration.
    popups.PressButton1();
    EXPECT_FALSE(popups.infoVisible);
    EXPECT_EQ(fake.push.tokenRequests, 2) << "at once, without the waits";
    fake.push.token.Answer(std::string("   "));
    EXPECT_EQ(popups.Text(), "Something went wrong!") << "a blank token is no token";
    popups.PressButton1();
    fake.push.token.Answer(std::string("token-2"));
    ASSERT_EQ(RequestsTo(GET_DEVICE).size(), 1u);
    EXPECT_EQ(Body(RequestsTo(GET_DEVICE)[0])["push_token"], "token-2");
}

TEST_F(SplashTest, RegistrationSendsTheDeviceAndKeepsTheTokenOnlyAfterA200) {
    PreferenceHelper::GetInstance().SetLanguage("fi");
    ReachRegistration("token-1");
    const auto* request = RequestsTo(GET_DEVICE)[0];
    EXPECT_EQ(request->request.method, "POST");
    EXPECT_EQ(request->request.url, "http://127.0.0.1:3000/api/v1/get_device");
    const auto body = Body(request);
    std::vector<std::string> keys;
    // Walking through the body gives the keys in the order they were sent, so the comparison below
    // covers order as well as names.
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"device_id", "device_type", "lang", "push_token", "version"}));
    EXPECT_EQ(body["device_id"], fake.device.deviceId);
    EXPECT_EQ(body["device_type"], "android") << "every platform but iOS";
    EXPECT_EQ(body["lang"], "fi");
    EXPECT_EQ(body["push_token"], "token-1");
    EXPECT_EQ(body["version"], "0.1.0");
    EXPECT_FALSE(PreferenceHelper::GetInstance().GetPushToken()) << "nothing stored before the answer";

    Answer(GET_DEVICE, 200, R"({"status":200})");
    // Both effects happen within the answer: the token is stored and the version check goes out,
    // without a further tick.
    EXPECT_EQ(PreferenceHelper::GetInstance().GetPushToken(), std::optional<std::string>("token-1"));
    EXPECT_EQ(RequestsTo(VERSION).size(), 1u);
}

TEST_F(SplashTest, ARefusedRegistrationAsksForANewTokenBeforeRegisteringAgain) {
    ReachRegistration("token-1");
    Answer(GET_DEVICE, 500, R"({"status":500,"message":"Could not store the device"})");
    EXPECT_EQ(popups.Text(), "Something went wrong!");
    EXPECT_FALSE(PreferenceHelper::GetInstance().GetPushToken());
    EXPECT_TRUE(RequestsTo(VERSION).empty());

    popups.PressButton1();
    EXPECT_FALSE(popups.infoVisible);
    EXPECT_EQ(fake.push.tokenRequests, 2) << "a fresh token first";
    EXPECT_EQ(RequestsTo(GET_DEVICE).size(), 1u) << "no registration before the token";
    fake.push.token.Answer(std::string("token-2"));
    ASSERT_EQ(RequestsTo(GET_DEVICE).size(), 2u);
    EXPECT_EQ(Body(RequestsTo(GET_DEVICE)[1])["push_token"], "token-2");

    // Without internet the same failure says so.
    fake.reachability.SetReachable(false);
    // Fails the second registration, which is still open. The text depends on whether the network
    // is reachable at that moment, so it has to be switched off before this call.
    FailPending(GET_DEVICE);
    EXPECT_EQ(popups.Text(), "NoInternet");
    fake.reachability.SetReachable(true);
    popups.PressButton1();
    fake.push.token.Answer(std::string("token-3"));
    Answer(GET_DEVICE, 200);
    EXPECT_EQ(PreferenceHelper::GetInstance().GetPushToken(), std::optional<std::string>("token-3"));
    EXPECT_EQ(RequestsTo(VERSION).size(), 1u);
}

TEST_F(SplashTest, TheTwoPlatformTestsOfTheRegistrationAndTheVersionCheck) {
    struct Case {
        platform::RuntimePlatform platform;
        const char* deviceType;
        const char* versionType;
        const char* store;
    };
    const Case cases[] = {
        {platform::RuntimePlatform::Android, "android", "android", ANDROID_URL},
        {platform::RuntimePlatform::IPhone, "ios", "ios", IOS_URL},
        // The desktop: "android" as device type, "ios" as version type, the iOS listing.
        {platform::RuntimePlatform::Other, "android", "ios", IOS_URL},
    };
    // Shown once only. Each round then restarts the sequence with Init, which picks up the
    // platform set just before.
    ShowSplash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceType + std::string("/") + c.versionType);
        fake.device.platform = c.platform;
        // Forgets the requests of the earlier rounds, so a count of 1 and index 0 refer to the
        // current platform.
        fake.http.Clear();
        splash->Init();
        RunUntil(Now() + 1.0);
        fake.push.token.Answer(std::string("token"));
        Answer(GET_DEVICE, 200);
        ASSERT_EQ(RequestsTo(GET_DEVICE).size(), 1u);
        ASSERT_EQ(RequestsTo(VERSION).size(), 1u);
        EXPECT_EQ(Body(RequestsTo(GET_DEVICE)[0])["device_type"], c.deviceType);
        const auto version = Body(RequestsTo(VERSION)[0]);
        EXPECT_EQ(version, (nlohmann::ordered_json{{"type", c.versionType}, {"version", "0.1.0"}}));
        EXPECT_EQ(splash->StorePageUrl(), c.store);
    }
}

TEST_F(SplashTest, Version200OpensThePlayerEntryScreen) {
    ReachVersionCheck();
    // A popup that has nothing to do with the version check, so hiding it must not depend on who
    // opened it.
    popups.ShowInfoPopup("something else", "Close", nullptr, std::nullopt, nullptr, std::nullopt);
    Answer(VERSION, 200, R"({"status":200,"message":"Version is up to date"})");
    EXPECT_FALSE(popups.infoVisible) << "whatever was showing is hidden";
    EXPECT_EQ(navigation.calls, std::vector<std::string>{"ShowEnterPlayerView"});
}

TEST_F(SplashTest, AForcedUpdateOnlyOpensTheStorePageAndThePopupStays) {
    ReachVersionCheck();
    // The flag decides about the way out: 1 leaves only the Update button, while 0 adds Close, as
    // the next test shows.
    Answer(VERSION, 412, R"({"status":412,"message":"Version 2.0.0 is required","data":{"is_force_update":1}})");
    EXPECT_EQ(popups.Text(), "Update Available");
    EXPECT_EQ(popups.info->button1, "Update");
    EXPECT_FALSE(popups.HasSecondButton());
    popups.PressButton1();
    popups.PressButton1();
    EXPECT_TRUE(popups.infoVisible) << "no way past a forced update";
    // One entry for each press, so the button keeps working after the player comes back from the
    // store. It is the iOS listing because the fake device stays on its default platform, which
    // the splash treats like the desktop case above.
    EXPECT_EQ(fake.store.opened, (std::vector<std::string>{IOS_URL, IOS_URL}));
    EXPECT_TRUE(navigation.calls.empty());
}

TEST_F(SplashTest, AnOptionalUpdateCanBeClosedToThePlayerEntryScreen) {
    ReachVersionCheck();
    Answer(VERSION, 412, R"({"status":412,"message":"Version 2.0.0 is available","data":{"is_force_update":0}})");
    EXPECT_EQ(popups.Text(), "Update Available");
    EXPECT_EQ(popups.info->button1, "Update");
    ASSERT_TRUE(popups.HasSecondButton());
    EXPECT_EQ(*popups.info->button2, "Close");
    popups.PressButton1();
    // Update only opens the store page and leaves the popup as it is. Close is the button that
    // leads on.
    EXPECT_TRUE(popups.infoVisible);
    EXPECT_EQ(fake.store.opened.size(), 1u);
    popups.PressButton2();
    EXPECT_FALSE(popups.infoVisible);
    EXPECT_EQ(navigation.calls, std::vector<std::string>{"ShowEnterPlayerView"});
}

TEST_F(SplashTest, AnUpdateAnswerThatCannotBeReadIsOfferedAsOptional) {
    // No JSON at all, no data object, a text in place of the number, and an empty body. Each has
    // to count as optional, because a wrongly forced update would leave the player without a way
    // into the game.
    for (const char* body : {"not json", R"({"status":412})", R"({"data":{"is_force_update":"yes"}})", ""}) {
        SCOPED_TRACE(body);
        navigation.calls.clear();
        fake.http.Clear();
        // Calls the one step directly, so every body is tried without the waits, the token and the
        // registration.
        splash->DoCheckVersion();
        Answer(VERSION, 412, body);
        EXPECT_EQ(popups.Text(), "Update Available");
        ASSERT_TRUE(popups.HasSecondButton());
        popups.PressButton2();
        EXPECT_EQ(navigation.calls, std::vector<std::string>{"ShowEnterPlayerView"});
    }
}

TEST_F(SplashTest, AnotherStatusShowsTheServersMessageAndRetriesOnlyTheVersionCheck) {
    ReachVersionCheck();
    Answer(VERSION, 400, R"({"status":400,"message":"version must look like 1.2.3"})");
    EXPECT_EQ(popups.Text(), "version must look like 1.2.3");
    EXPECT_EQ(popups.info->button1, "Retry");
    EXPECT_FALSE(popups.HasSecondButton());

    popups.PressButton1();
    EXPECT_FALSE(popups.infoVisible);
    EXPECT_EQ(RequestsTo(VERSION).size(), 2u);
    EXPECT_EQ(RequestsTo(GET_DEVICE).size(), 1u) << "the registration is not repeated";
    EXPECT_EQ(fake.push.tokenRequests, 1);

    // A status without a readable message still says something.
    Answer(VERSION, 503, "<html>Service Unavailable</html>");
    EXPECT_EQ(popups.Text(), "Something went wrong!");
    popups.PressButton1();
    Answer(VERSION, 500, R"({"status":500,"message":"   "})");
    // A message made only of blanks counts as missing, so the popup does not come up empty.
    EXPECT_EQ(popups.Text(), "Something went wrong!");
    popups.PressButton1();
    Answer(VERSION, 200);
    EXPECT_EQ(navigation.calls, std::vector<std::string>{"ShowEnterPlayerView"});
}

TEST_F(SplashTest, AnUnfinishedVersionCheckSaysWhyAndRetriesIt) {
    ReachVersionCheck();
    FailPending(VERSION, platform::HttpState::TimedOut);
    // The network is reachable, so the timeout gets the general text. The second failure below
    // happens with it switched off and reads "NoInternet": the reachability picks the text, not
    // the way the request failed.
    EXPECT_EQ(popups.Text(), "Something went wrong!");
    popups.PressButton1();
    ASSERT_EQ(RequestsTo(VERSION).size(), 2u);
    fake.reachability.SetReachable(false);
    FailPending(VERSION);
    EXPECT_EQ(popups.Text(), "NoInternet");
    fake.reachability.SetReachable(true);
    popups.PressButton1();
    EXPECT_EQ(RequestsTo(VERSION).size(), 3u);
    EXPECT_EQ(RequestsTo(GET_DEVICE).size(), 1u);
    Answer(VERSION, 200);
    EXPECT_EQ(navigation.calls, std::vector<std::string>{"ShowEnterPlayerView"});
}

TEST_F(SplashTest, AnswersArrivingAfterTheSplashWasHiddenAreDropped) {
    ReachRegistration();
    // Hidden, not destroyed. The splash still exists when the answer comes, so the answer has to
    // be dropped because the view is no longer shown.
    splash->GetElement()->SetActive(false);
    Answer(GET_DEVICE, 200);
    EXPECT_TRUE(RequestsTo(VERSION).empty());
    // On a visible splash this 200 would store "token-1" and send the version check. Here neither
    // may happen, or a hidden screen would go on changing the preferences and the navigation.
    EXPECT_FALSE(PreferenceHelper::GetInstance().GetPushToken());
    EXPECT_TRUE(navigation.calls.empty());
}
