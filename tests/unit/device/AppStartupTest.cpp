// The whole App on the fake platform: the real start-up screen and language control in place,
// the device services plugged in, the sequence running to the player-entry screen.
#include "QtTestApp.h"
#include "app/App.h"
#include "app/language/LanguageSelectorPopupView.h"
#include "app/navigation/ViewManager.h"
#include "app/popups/CommonView.h"
#include "app/splash/SplashView.h"
#include "device/AnalyticsTracker.h"
#include "device/IARManager.h"
#include "device/PushNotificationManager.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "net/rest/ApiController.h"
#include "platform/fakes/FakePlatform.h"
#include "state/GameManager.h"

#include <gtest/gtest.h>

// Tests arrange the fake first and then call Build, because the app pointer stays null until that
// call. Settings made on the fake afterwards come too late for anything Boot reads.
class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        // The controller is a process-wide singleton, so one left over from an earlier test would
        // carry its state into this one.
        ApiController::DestroyInstance();
        // Maps the phrase to the text the update popup test later reads back from the screen.
        fake.localization.SetTable("en", {{"Update Available", "A new version is available!"}});
    }
    void TearDown() override {
        // The App goes first, while the fake services handed to it still exist, then the static
        // state that would outlive it.
        app.reset();
        ApiController::DestroyInstance();
        engine::Screen::Reset();
    }
    void Build(CommandLineOptions options = {}) {
        // Overrides whatever the caller passed, so the tests open no window.
        options.headless = true;
        AppEnvironment env;
        env.platform = fake.Bundle();
        // A clock moved by hand keeps the run independent of the real date and time.
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        env.environment = std::map<std::string, std::string>{};
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
    }
    void Advance(double seconds) { app->GetEngine().Advance(seconds); }
    // Gives a null string when the popup has no information element, so a comparison fails instead
    // of the test crashing.
    QString InfoText() {
        auto* t = app->GetCommonView().GetParts().txtInformation;
        return t ? t->GetComponent<engine::Text>()->GetText() : QString();
    }

    // Declared before the app on purpose: members are destroyed in reverse order, so the services
    // outlive their user even without TearDown.
    platform::FakePlatform fake;
    std::unique_ptr<App> app;
};

TEST_F(AppStartupTest, TheRealStartUpScreenRunsToThePlayerEntryScreen) {
    Build();
    const ViewManager::Views& views = app->GetViewManager().GetViews();
    EXPECT_EQ(views.splashView, SplashView::Instance->GetElement());
    EXPECT_EQ(views.languageSelector, static_cast<ILanguageSelector*>(LanguageSelectorPopupView::Instance));
    EXPECT_EQ(app->GetViewManager().CurrentViewName(), QStringLiteral("SplashView"));

    fake.RunPending(); // push available, permission granted
    EXPECT_TRUE(PushNotificationManager::IsPushInitialized());
    EXPECT_EQ(fake.services.environments, std::vector<std::string>{"production"});
    Advance(1.1);
    ASSERT_EQ(fake.push.tokenRequests, 1);
    // From here to the player-entry check no time is advanced, so the sequence has to move on
    // inside the answers themselves: token, then device request, then version request, then the
    // next view.
    fake.push.token.Answer(std::string("token-1"));
    ASSERT_EQ(fake.http.Count(), 1u);
    EXPECT_NE(fake.http.Last().request.url.find("/get_device"), std::string::npos);
    fake.http.RespondLast(200, R"({"status":200})");
    ASSERT_EQ(fake.http.Count(), 2u);
    EXPECT_NE(fake.http.Last().request.url.find("/version_checker"), std::string::npos);
    fake.http.RespondLast(200, R"({"status":200})");
    EXPECT_EQ(app->GetViewManager().CurrentViewName(), QStringLiteral("EnterPlayerView"));
    EXPECT_FALSE(app->GetCommonView().IsInfoPopupVisible());

    // The player-entry screen brings the language button back.
    Advance(0.6);
    // The 0.6 s just advanced leaves time for the button to return after the view change.
    EXPECT_TRUE(LanguageSelectorPopupView::Instance->IsVisible());
}

// A forced update must hold the player on the splash screen, even after the store has been opened.
TEST_F(AppStartupTest, TheUpdatePopupOfTheRealOverlaysOpensTheIosListingOnTheDesktop) {
    Build();
    fake.RunPending();
    Advance(1.1);
    fake.push.token.Answer(std::string("token-1"));
    fake.http.RespondLast(200);
    // The popup is expected to show the localized phrase, not the message in this body, and the
    // force flag is what removes the second button.
    fake.http.RespondLast(412, R"({"status":412,"message":"Version 9.0.0 is required","data":{"is_force_update":1}})");
    ASSERT_TRUE(app->GetCommonView().IsInfoPopupVisible());
    EXPECT_EQ(InfoText(), QStringLiteral("A new version is available!"));
    EXPECT_FALSE(app->GetCommonView().GetParts().objNegativeButtonParent->ActiveSelf()) << "forced: one button";
    auto* update = app->GetCommonView().GetParts().btnInfoPositive->GetComponent<engine::Button>();
    ASSERT_TRUE(update->Press());
    // One entry in the list proves that a single press opened the listing once.
    EXPECT_EQ(fake.store.opened, std::vector<std::string>{app->Settings().iosStoreUrl});
    EXPECT_TRUE(app->GetCommonView().IsInfoPopupVisible());
    EXPECT_EQ(app->GetViewManager().CurrentViewName(), QStringLiteral("SplashView"));
}

TEST_F(AppStartupTest, TheGameEventsReachTheAnalyticsServiceAndTheServicesGoWithTheApp) {
    Build();
    ASSERT_NE(AnalyticsTracker::Instance, nullptr);
    ASSERT_NE(IARManager::Instance, nullptr);
    GameManager& game = app->GetGameManager();
    game.SetLevelID("mild");
    game.SetThemeID("friends");
    // The leave routine sends "Game Exit" 0.5 s after "leaveBattle".
    game.StartRoutine(game.LeaveBattleRoutine(nullptr));
    // Goes 0.1 s past the routine's half-second wait, so the event has been sent by the time it is
    // looked up.
    Advance(0.6);
    const platform::AnalyticsEvent* exit = fake.analytics.LastNamed("Game Exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->values.at(0).first, "GameLevel");
    // The get throws if the value is held as another type, so this line checks the type as well as
    // the text.
    EXPECT_EQ(std::get<std::string>(exit->values.at(0).second), "mild");

    // Destroyed inside the test so that the static pointers can be examined; the reset in TearDown
    // then finds nothing left to do.
    app.reset();
    EXPECT_EQ(AnalyticsTracker::Instance, nullptr);
    EXPECT_EQ(IARManager::Instance, nullptr);
    EXPECT_EQ(SplashView::Instance, nullptr);
    EXPECT_EQ(ApiController::GetInstance().Http(), nullptr) << "no dangling service after the App";
    EXPECT_FALSE(PushNotificationManager::IsPushInitialized());
}

TEST_F(AppStartupTest, TheShortPhoneGetsItsViewportBeforeTheViewsAreBuilt) {
    fake.device.screenWidth = 1080;
    fake.device.screenHeight = 1920;
    // The area starts 64 px above the bottom and is 1760 px high, which leaves 1920 - 64 - 1760 =
    // 96 px at the top. The margins in the options below describe the same two insets.
    fake.device.safeArea = {0, 64, 1080, 1760};
    CommandLineOptions options;
    options.screenWidth = 1080;
    options.screenHeight = 1920;
    options.safeArea = QMarginsF(0, 96, 0, 64);
    Build(options);
    const engine::Rect vp = app->GetEngine().MainCamera().Viewport();
    // The bottom inset alone is taken off: 1 - 64/1920 is about 0.967. Both sides are floats, so
    // the exact comparison is not upset by extra double digits.
    EXPECT_EQ(static_cast<float>(vp.height), 1.0f - 64.0f / 1920.0f);
    // The language button sits inside what is left of the top inset.
    const double top = app->GetEngine().SafeInsetsInCanvas().top();
    // The position counts downwards from the top as negative, so the button is 32 units below the
    // remaining inset.
    EXPECT_NEAR(LanguageSelectorPopupView::Instance->PopupButton()->AnchoredPosition().y, -top - 32, 1e-6);
}
