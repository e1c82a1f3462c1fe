/*
 * Tests the watch that raises a popup when the internet is lost while a question runs. The fixture
 * connects the checker to a fake reachability, a fake translation table and a real GameManager.
 * The tests set the game state and the network, run a frame so that the watch can react, and look
 * at the popup. Raising is automatic but hiding is not: the popup stays until it is hidden by a
 * call or by its own leave button.
 */
#include "QtTestApp.h"
#include "app/core/AppConstants.h"
#include "app/popups/NetworkChecker.h"
#include "engine/Engine.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "platform/fakes/FakeLocalization.h"
#include "platform/fakes/FakeReachability.h"
#include "state/GameManager.h"
#include "../state/GameFakes.h"
#include "engine/components/Button.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

// The game and checker pointers refer to components in the engine's tree, so both end with the
// engine in TearDown.
class NetworkCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        localization.SetTable("en", {{"NoInternet", "No internet"}, {"NO_INTERNET_WAITING", "Hang on"}});
        engine::EngineOptions options;
        options.wallClock = std::make_unique<engine::ManualWallClock>();
        engine = std::make_unique<engine::Engine>(std::move(options));
        // Made before the checker, which is handed this pointer among its services.
        game = engine->Root()->AddChild(QStringLiteral("GameManager"))->AddComponent<GameManager>();
        checker = NetworkChecker::Create(engine->Root(), {&reachability, &localization, game});
        Frame();
    }
    void TearDown() override {
        engine.reset();
        engine::Screen::Reset();
    }
    void Frame() { engine->Tick(1.0 / 60.0); }

    platform::FakeReachability reachability;
    platform::FakeLocalization localization;
    std::unique_ptr<engine::Engine> engine;
    GameManager* game = nullptr;
    NetworkChecker* checker = nullptr;
};

struct WatchCase {
    GameState state;
    bool reachable;
    // True only for the state Game without a network. Either condition alone is not enough.
    bool shown;
};

TEST_F(NetworkCheckerTest, ShowsThePopupWithinOneFrameOnlyWhileAQuestionRunsWithoutInternet) {
    const WatchCase cases[] = {
        {GameState::Menu, false, false}, // lobby and menu screens
        {GameState::Finish, false, false},
        {GameState::Game, true, false},
        {GameState::Game, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " reachable " << c.reachable);
        // The popup does not go away by itself, so without this call a row could see the popup of
        // the row before.
        checker->HideNoInternetPopup();
        game->SetGameState(c.state);
        reachability.SetReachable(c.reachable);
        Frame();
        EXPECT_EQ(checker->IsNoInternetPopupVisible(), c.shown);
    }
    // Read after the loop because the last row is the one that raises the popup.
    EXPECT_EQ(checker->InternetPopup()->Find(QStringLiteral("txtTitle"))->GetComponent<engine::Text>()->GetText(),
              "No internet");
}

TEST_F(NetworkCheckerTest, ThePopupStaysAfterTheNetworkReturnsUntilItIsHidden) {
    game->SetGameState(GameState::Game);
    reachability.SetReachable(false);
    Frame();
    ASSERT_TRUE(checker->IsNoInternetPopupVisible());
    reachability.SetReachable(true);
    engine->Advance(2.0);
    EXPECT_TRUE(checker->IsNoInternetPopupVisible());
    // Neither the return of the network nor the end of the question takes the popup down.
    game->SetGameState(GameState::Menu);
    Frame();
    EXPECT_TRUE(checker->IsNoInternetPopupVisible());

    // The server's next question hides it.
    checker->HideNoInternetPopup();
    EXPECT_FALSE(checker->IsNoInternetPopupVisible());
    // Hidden while still offline in a question, the watch raises it again next frame.
    game->SetGameState(GameState::Game);
    reachability.SetReachable(false);
    // Hiding does not switch the watch off: both conditions still hold, so the next frame raises
    // the popup again.
    checker->HideNoInternetPopup();
    Frame();
    EXPECT_TRUE(checker->IsNoInternetPopupVisible());
}

TEST_F(NetworkCheckerTest, WithoutAGameControllerTheWatchIsIdle) {
    // The checker is given a null game before the GameManager is destroyed, so it is not left with
    // a pointer to a dead component.
    checker->SetServices({&reachability, &localization, nullptr});
    game->GetElement()->Destroy(); // GameManager::Instance goes with it
    reachability.SetReachable(false);
    Frame();
    EXPECT_FALSE(checker->IsNoInternetPopupVisible());
}

// A popup that stood longer than the server keeps a seat offers the way out; it leads to player
// entry, telling the server only when there is a network to tell it through.
TEST_F(NetworkCheckerTest, OnlyAfterTheServersGraceThePopupOffersToLeaveTheGame) {
    localization.SetTable("en", {{"NoInternet", "No internet"}, {"NO_INTERNET_WAITING", "Hang on"},
                                 {"LEAVE_GAME", "Leave game"}});
    for (const bool reachableAtTap : {false, true}) {
        SCOPED_TRACE(reachableAtTap);
        // These fakes live for one pass only, while the game keeps pointers to them. That is why
        // the pass ends by giving the game empty services.
        FakeNavigation navigation;
        FakePopups popups;
        FakeSocketEmitter socket;
        FakeGameAnalytics analytics;
        game->SetServices({&reachability, &popups, &socket, &navigation, &analytics});
        game->SetGameState(GameState::Game);
        reachability.SetReachable(false);
        Frame();
        ASSERT_TRUE(checker->IsNoInternetPopupVisible());
        // One second short of the grace time the button must still be hidden. The 1.5 s that
        // follow end half a second past it.
        engine->Advance(AppConstants::SERVER_SEAT_GRACE_SECONDS - 1);
        EXPECT_FALSE(checker->LeaveButton()->ActiveInHierarchy());
        engine->Advance(1.5);
        ASSERT_TRUE(checker->LeaveButton()->ActiveInHierarchy());
        EXPECT_EQ(checker->LeaveButton()->Find(u"txtLabel")->GetComponent<engine::Text>()->GetText(),
                  QStringLiteral("Leave game"));

        // The network changes while the popup is up, so what counts is whether there is a
        // connection at the moment of the tap.
        reachability.SetReachable(reachableAtTap);
        engine->UpdateLayout();
        engine->Input().Click(engine->ScreenPointOf(checker->LeaveButton()));
        Frame();
        EXPECT_FALSE(checker->IsNoInternetPopupVisible());
        EXPECT_EQ(navigation.calls, std::vector<std::string>{"ShowEnterPlayerView"});
        // Without a network nothing is sent, yet navigation and the analytics event are the same
        // in both passes.
        EXPECT_EQ(socket.sent, reachableAtTap ? std::vector<std::string>{"leaveBattle"} : std::vector<std::string>{});
        EXPECT_EQ(analytics.events, std::vector<std::string>{"Game Exit"});
        EXPECT_FALSE(popups.infoVisible) << "no second no-internet popup";

        // A fresh loss starts its own wait.
        game->SetGameState(GameState::Game);
        // The wait is counted from this new loss. If it ran on from the first one, the button
        // would be there at once.
        reachability.SetReachable(false);
        Frame();
        ASSERT_TRUE(checker->IsNoInternetPopupVisible());
        EXPECT_FALSE(checker->LeaveButton()->ActiveInHierarchy());
        checker->HideNoInternetPopup();
        // Back in the menu state the watch has no reason to raise the popup between the passes.
        game->SetGameState(GameState::Menu);
        game->SetServices({});
    }
}

} // namespace

namespace {

using engine::Element;

// The mean of the four corners, which stays put while an element turns about its own centre.
// Corners at x 0, 0, 10 and 10 give 5.
engine::Vector2 Centre(const Element* e) {
    const auto corners = e->GetWorldCorners();
    engine::Vector2 sum{0, 0};
    for (const auto& c : corners) sum = {sum.x + c.x / 4, sum.y + c.y / 4};
    return sum;
}

// The wheel turns about its own centre and stays on the card through a whole turn.
TEST_F(NetworkCheckerTest, TheSpinnerTurnsInPlace) {
    game->SetGameState(GameState::Game);
    reachability.SetReachable(false);
    Frame();
    ASSERT_TRUE(checker->IsNoInternetPopupVisible());
    engine->Advance(0.5); // the card's pop is over
    Element* spinner = checker->GetElement()->Find(u"imgSpinner");
    Element* card = checker->GetElement()->Find(u"rectCard");
    ASSERT_NE(spinner, nullptr);
    const engine::Vector2 start = Centre(spinner);
    double turned = 0;
    // 70 frames of a sixtieth of a second are about 1.17 s, and position and bounds are checked
    // after each frame.
    for (int i = 0; i < 70; ++i) {
        const double before = spinner->RotationZ();
        engine->Advance(1.0 / 60);
        // A step of 180 degrees or more is the angle wrapping round, not real movement, so it
        // counts as 0. From 10 to 4 adds 6, while from 2 to 356 adds nothing.
        turned += std::abs(spinner->RotationZ() - before) < 180 ? std::abs(spinner->RotationZ() - before) : 0;
        const engine::Vector2 now = Centre(spinner);
        ASSERT_NEAR(now.x, start.x, 0.5) << "frame " << i;
        ASSERT_NEAR(now.y, start.y, 0.5) << "frame " << i;
        const engine::Rect c = card->WorldRect();
        // Corners are compared and not the centre, because a square reaches furthest up and down
        // when it stands on a corner.
        for (const auto& corner : spinner->GetWorldCorners()) {
            ASSERT_GE(corner.y, c.YMin()) << "frame " << i;
            ASSERT_LE(corner.y, c.YMax()) << "frame " << i;
        }
    }
    // Without this a wheel that stood still would pass all the checks above.
    EXPECT_GT(turned, 90) << "it does turn";
}

} // namespace
