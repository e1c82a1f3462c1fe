// Push readiness, analytics events, the review prompt and the online-services start.
#include "DeviceFixture.h"

#include "device/AnalyticsTracker.h"
#include "device/IARManager.h"
#include "device/PushNotificationManager.h"
#include "device/ServicesInitializer.h"
#include "state/GameManager.h"

#include <variant>

using platform::PushDependencyStatus;

// ---------------------------------------------------------------------------------------------
// Push

class PushTest : public DeviceTest {
protected:
    // Returns with the dependency check still open: Start has asked the service, but nothing has
    // answered yet. The test then picks the outcome through fake.push.dependency.
    PushNotificationManager* AddManager() {
        auto* m = Root()->AddChild("PushNotificationManager")->AddComponent<PushNotificationManager>(&fake.push);
        engine->Tick(0); // Start
        return m;
    }
};

TEST_F(PushTest, AnAvailableServiceIsReadiedAndAsksForPermission) {
    PushNotificationManager* manager = AddManager();
    EXPECT_EQ(fake.push.dependencyChecks, 1);
    EXPECT_FALSE(PushNotificationManager::IsPushInitialized()) << "not before the check answers";
    EXPECT_EQ(fake.push.permissionRequests, 0);

    fake.push.dependency.Answer(PushDependencyStatus::Available);
    EXPECT_TRUE(PushNotificationManager::IsPushInitialized());
    EXPECT_EQ(manager->DependencyStatus(), PushDependencyStatus::Available);
    // Readiness, the permission request and both listeners follow from the answer itself, with no
    // tick in between.
    EXPECT_EQ(fake.push.permissionRequests, 1);
    EXPECT_EQ(fake.push.OnTokenReceived().ListenerCount(), 1u);
    EXPECT_EQ(fake.push.OnMessageReceived().ListenerCount(), 1u);

    // A refused permission changes nothing; tokens and messages are ignored without harm.
    fake.push.permission.Answer(false);
    fake.push.RaiseToken("secret-token");
    fake.push.RaiseMessage(platform::PushMessage{"m1", "server", "Hi", "Play!", {}});
    EXPECT_TRUE(PushNotificationManager::IsPushInitialized());
    EXPECT_EQ(fake.push.tokenRequests, 0) << "the token is the start-up screen's business";

    // The check runs once per run, not on every activation.
    manager->GetElement()->SetActive(false);
    manager->GetElement()->SetActive(true);
    // The first check ran in a tick after the component was added, so a repeated one would need a
    // tick to show up too.
    engine->Tick(0);
    EXPECT_EQ(fake.push.dependencyChecks, 1);

    manager->GetElement()->Destroy();
    engine->Tick(0);
    // The push service lives longer than the manager, so listeners left behind would be called for
    // an object that is gone.
    EXPECT_EQ(fake.push.OnTokenReceived().ListenerCount(), 0u);
    EXPECT_EQ(fake.push.OnMessageReceived().ListenerCount(), 0u);
}

TEST_F(PushTest, AnyOtherDependencyAnswerLeavesPushUnavailableForTheRun) {
    for (PushDependencyStatus status : {PushDependencyStatus::UnavailableDisabled, PushDependencyStatus::UnavailableMissing,
                                        PushDependencyStatus::UnavailableUpdating, PushDependencyStatus::UnavailableOther}) {
        SCOPED_TRACE(platform::ToString(status));
        // Every round gets its own service and manager. The counters start at zero, and nothing
        // from one status carries over to the next.
        platform::FakePush push;
        auto* manager = Root()->AddChild("PushNotificationManager")->AddComponent<PushNotificationManager>(&push);
        engine->Tick(0);
        push.dependency.Answer(status);
        // Five more seconds show that readiness does not arrive later by itself.
        engine->Advance(5);
        EXPECT_FALSE(PushNotificationManager::IsPushInitialized());
        EXPECT_EQ(manager->DependencyStatus(), status);
        EXPECT_EQ(push.permissionRequests, 0);
        EXPECT_EQ(push.OnTokenReceived().ListenerCount(), 0u);
        // The manager has to go before the end of the round, because it was given a pointer to the
        // local push service, which ends there.
        manager->GetElement()->Destroy();
        engine->Tick(0);
    }
}

TEST_F(PushTest, AnAnswerAfterTheManagerIsGoneIsDropped) {
    PushNotificationManager* manager = AddManager();
    manager->GetElement()->Destroy();
    engine->Tick(0);
    // The request outlived the manager that made it. Its answer must neither set the static
    // readiness, which later tests read too, nor ask the player for permission.
    fake.push.dependency.Answer(PushDependencyStatus::Available);
    EXPECT_FALSE(PushNotificationManager::IsPushInitialized());
    EXPECT_EQ(fake.push.permissionRequests, 0);
}

// ---------------------------------------------------------------------------------------------
// Analytics

namespace {
using Values = std::vector<std::pair<std::string, platform::AnalyticsEvent::Value>>;
// Turns the C string into a std::string first, so that events are compared by their text and not
// by a pointer.
platform::AnalyticsEvent::Value Text(const char* s) { return std::string(s); }
// Taking a double means that a whole number such as 3 is compared as a floating-point value.
platform::AnalyticsEvent::Value Number(double n) { return n; }
} // namespace

// Adds a GameManager, which supplies level and theme, and a tracker that writes to the fake
// analytics service. Tests fill the game state, send an event and read what the service recorded.
// The tracker is reachable through Instance while it lives, so SetUp makes just one.
class AnalyticsTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        game = Root()->AddChild("GameManager")->AddComponent<GameManager>();
        tracker = std::make_unique<AnalyticsTracker>(&fake.analytics);
    }
    GameManager* game = nullptr;
    // Held by pointer so that a test can end the tracker early and see Instance cleared.
    std::unique_ptr<AnalyticsTracker> tracker;
};

TEST_F(AnalyticsTest, TheThreeEventsCarryTheirNamesKeysAndValuesInOrder) {
    ASSERT_EQ(AnalyticsTracker::Instance, tracker.get());
    game->SetLevelID("spicy");
    game->SetThemeID("party");
    // Question 4 is the current one and not yet played, so the exit event below reports 3.
    data->SetQuestionData(4, "Who?", "1700000000000", {});

    tracker->SendGameEnterEvent();
    tracker->SendGameCompleteEvent();
    tracker->SendGameExitEvent();

    ASSERT_EQ(fake.analytics.events.size(), 3u);
    EXPECT_EQ(fake.analytics.events[0].name, "Game Enter");
    // Keys are compared letter by letter. The enter event uses "Game Level" with a space, the
    // other two events use "GameLevel", and reports that read these keys depend on the exact
    // spelling.
    EXPECT_EQ(fake.analytics.events[0].values, (Values{{"Game Level", Text("spicy")}, {"GameTheme", Text("party")}}));
    EXPECT_EQ(fake.analytics.events[1].name, "Game Complete");
    EXPECT_EQ(fake.analytics.events[1].values, (Values{{"GameLevel", Text("spicy")}, {"GameTheme", Text("party")}}));
    EXPECT_EQ(fake.analytics.events[2].name, "Game Exit");
    EXPECT_EQ(fake.analytics.events[2].values,
              (Values{{"GameLevel", Text("spicy")}, {"GameTheme", Text("party")}, {"NumberOfQuestionsPlayed", Number(3)}}));
}

TEST_F(AnalyticsTest, QuestionsPlayedIsTheCurrentNumberLessOneNeverNegative) {
    struct Case { int queNo; double played; };
    // The result is the question number less one, held at 0 from below: 0 and 1 both give 0, 2
    // gives 1 and 10 gives 9.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 3}, Case{10, 9}}) {
        data->SetQuestionData(c.queNo, "q", "0", {});
        tracker->SendGameExitEvent();
        // Events pile up over the rounds, so the one just sent is the last. The size check that
        // follows protects the access to index 2.
        const auto& values = fake.analytics.events.back().values;
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[2].second, Number(c.played)) << "question " << c.queNo;
    }
}

TEST_F(AnalyticsTest, EachEventReadsTheControllerAtTheMomentOfSending) {
    // A joiner's phone: whatever the controller holds (nothing yet), then the next values.
    tracker->SendGameEnterEvent();
    game->SetLevelID("wild");
    game->SetThemeID("office");
    tracker->SendGameCompleteEvent();
    // Looked at only after the second event was sent. The empty strings are still there, so an
    // event keeps the values of its own moment and does not follow later changes.
    EXPECT_EQ(fake.analytics.events[0].values, (Values{{"Game Level", Text("")}, {"GameTheme", Text("")}}));
    EXPECT_EQ(fake.analytics.events[1].values, (Values{{"GameLevel", Text("wild")}, {"GameTheme", Text("office")}}));

    tracker.reset();
    EXPECT_EQ(AnalyticsTracker::Instance, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Review prompt

TEST_F(DeviceTest, AReviewRequestLaunchesTheFlowWithItsTicketAndForgetsIt) {
    IARManager manager(&fake.review);
    EXPECT_EQ(IARManager::Instance, &manager);
    manager.RequestReview();
    EXPECT_EQ(fake.review.flowRequests, 1);
    EXPECT_TRUE(manager.IsRequestRunning());

    // A request has two steps, each with its own answer. The first brings the ticket, which is
    // kept and passed on to the launch at once. The second ends the request and drops the ticket,
    // so the request still counts as running between them.
    fake.review.flow.Answer(platform::ReviewFlowAnswer{std::string("ticket-1"), ""});
    EXPECT_EQ(fake.review.launchedTickets, std::vector<std::string>{"ticket-1"});
    EXPECT_EQ(manager.ReviewInfo(), std::optional<std::string>("ticket-1"));
    fake.review.launch.Answer();
    EXPECT_FALSE(manager.ReviewInfo());
    EXPECT_FALSE(manager.IsRequestRunning());
}

TEST_F(DeviceTest, AFailedReviewFlowRequestShowsNothing) {
    IARManager manager(&fake.review);
    manager.RequestReview();
    // Without a ticket there is nothing to launch, so the request already ends with this first
    // answer.
    fake.review.flow.Answer(platform::ReviewFlowAnswer{std::nullopt, "unavailable"});
    EXPECT_TRUE(fake.review.launchedTickets.empty());
    EXPECT_FALSE(manager.ReviewInfo());
    EXPECT_FALSE(manager.IsRequestRunning());

    // An answer that arrives after the manager is gone is dropped.
    {
        // Its scope ends with the request still open. Afterwards Instance is null, although the
        // outer manager is still alive.
        IARManager shortLived(&fake.review);
        shortLived.RequestReview();
    }
    EXPECT_EQ(IARManager::Instance, nullptr);
    fake.review.flow.Answer(platform::ReviewFlowAnswer{std::string("late"), ""});
    EXPECT_TRUE(fake.review.launchedTickets.empty());
}

// ---------------------------------------------------------------------------------------------
// Online services

TEST_F(DeviceTest, ServicesStartOnceUnderTheirEnvironmentAndAFailureDoesNotStopTheApp) {
    auto* services = Root()->AddChild("ServicesInitializer")->AddComponent<ServicesInitializer>(&fake.services);
    // "production" is the default, used because no environment was passed to the component.
    EXPECT_EQ(services->environment, "production");
    EXPECT_TRUE(fake.services.environments.empty()) << "it acts when it starts";
    engine->Tick(0);
    EXPECT_EQ(fake.services.environments, std::vector<std::string>{"production"});

    // The failure is only recorded. The second that follows would give a retry time to add another
    // entry to the list.
    fake.services.pending.Answer(false, "no network");
    EXPECT_TRUE(services->HasFailed());
    EXPECT_FALSE(services->IsStarted());
    engine->Advance(1);
    EXPECT_EQ(fake.services.environments.size(), 1u) << "no retry";

    // Shares the fake service with the first component, so its environment is added behind the
    // existing entry and is read with back().
    auto* staging = Root()->AddChild("ServicesInitializer2")->AddComponent<ServicesInitializer>(&fake.services, "staging");
    engine->Tick(0);
    fake.services.pending.Answer(true, "");
    EXPECT_EQ(fake.services.environments.back(), "staging");
    EXPECT_TRUE(staging->IsStarted());
}
