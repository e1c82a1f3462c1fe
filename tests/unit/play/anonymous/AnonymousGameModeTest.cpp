/*
 * Plays the anonymous question screen from its opening through the vote, the wait for others and
 * the result. A test seats a room and asks a question, then feeds in presses, votes and results,
 * and moves time on with Advance between its checks. What the app sends is read from the scene's
 * recorded socket messages. Because the Advance calls add up, a check's moment is the sum of the
 * steps before it, and changing one step shifts the later ones. One test near the end sends server
 * JSON through the real handlers, and the last goes through the engine's input.
 */
#include "AnonymousFixture.h"

#include "app/popups/CommonView.h"
#include "engine/components/Text.h"
#include "play/anonymous/AnonymousResult.h"
#include "play/anonymous/AnonymousResultPlayerItem.h"
#include "play/anonymous/AnonymousShowGhostLoading.h"
#include "play/anonymous/WhoCompletedVoting.h"
#include "play/anonymous/timer/BusTimer.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"
#include "setup/entry/widgets/PlayerPillData.h"

using engine::Element;

namespace {

class AnonymousGameModeTest : public AnonymousFixture {
protected:
    // A room of `players`, question 3 of 10 just started, the screen open and settled.
    void Open(int players = 5) {
        // The room is seated before the question is asked, so the roster is there when the screen
        // opens and lays out its pills.
        scene->Seat(players);
        scene->Ask(3, 10, "Who sings in the shower?");
        // By 0.8 s the entry slides are over, and the tests that follow can compare exact resting
        // places.
        Advance(0.8);
    }
    int VisiblePills() {
        int n = 0;
        for (PlayerPillData* pill : View()->playerVoteSystem->listPlayerPills) n += Active(pill->GetElement()) ? 1 : 0;
        return n;
    }
    int VisibleSlots() {
        int n = 0;
        for (OnlyPlayerProfile* slot : View()->whoCompletedVoting->listAnonymousVoters)
            n += Active(slot->GetElement()) ? 1 : 0;
        return n;
    }
    bool SlotRevealed(int k) {
        // A slot counts as revealed once its ghost cover has slid down by at least its own height.
        // With a height of 100, y = -100 is revealed and y = -60 is still on its way; the small
        // tolerance absorbs rounding.
        Element* cover = View()->whoCompletedVoting->listGhostImages[size_t(k)];
        return cover->AnchoredPosition().y <= -cover->Height() + 1e-6;
    }
};

TEST_F(AnonymousGameModeTest, OpeningOffersEveryRosterPlayerAndShowsTheQuestion) {
    Open(5);
    AnonymousGameMode* view = View();
    EXPECT_EQ(scene->app->GetViewManager().CurrentViewName(), QStringLiteral("AnonymousGameMode"));
    EXPECT_EQ(scene->app->GetGameManager().GetGameState(), GameState::Game);
    EXPECT_EQ(VisiblePills(), 5);
    EXPECT_EQ(view->playerVoteSystem->listPlayerPills[0]->playerID, scene->own) << "the own player is offered too";
    EXPECT_EQ(view->txtQuestionNumber->GetText(), QStringLiteral("3/10"));
    EXPECT_EQ(view->txtQuestion->GetText(), QStringLiteral("Who sings in the shower?"));
    EXPECT_TRUE(view->_canVote);
    EXPECT_FALSE(view->IsResultPanelVisible());
    // The entry table's resting places.
    EXPECT_DOUBLE_EQ(view->rectVoteSystem->AnchoredPosition().y, AnonymousGameMode::VOTE_PANEL_Y);
    EXPECT_DOUBLE_EQ(view->rectQuestionBox->AnchoredPosition().x, 0);
    EXPECT_DOUBLE_EQ(view->rectQuestionBox->AnchoredPosition().y, AnonymousGameMode::QUESTION_BOX_Y);
    EXPECT_DOUBLE_EQ(view->rectCloseButton->AnchoredPosition().y, AnonymousGameMode::CLOSE_BUTTON_Y);
    EXPECT_DOUBLE_EQ(view->busTimer->RectBusTimer()->AnchoredPosition().y, BusTimer::REST_Y);
    EXPECT_TRUE(view->busTimer->IsCounting()) << "the timer counts once it has slid in";
    EXPECT_FALSE(Active(view->txtTitle->GetElement()));
    EXPECT_FALSE(Active(view->whoCompletedVoting->GetElement()));
}

TEST_F(AnonymousGameModeTest, AVoteSendsOneAnswerWithNullLocationAndClosesVoting) {
    Open(5);
    scene->PressPill(2);
    ASSERT_EQ(scene->socket.sent.size(), 1u);
    EXPECT_EQ(scene->socket.sent[0].event, EmitType::answer);
    ASSERT_TRUE(scene->socket.sent[0].payload);
    // Comparing the dumped text pins down more than the values: the question number goes out as a
    // string, and the location is present as null rather than left out.
    EXPECT_EQ(scene->socket.sent[0].payload->dump(), R"({"queNo":"3","votedTo":"player_2","location":null})");
    EXPECT_FALSE(View()->_canVote);

    // Tries the same pill, another pill at once, and a third one 5 s later when the vote animation
    // is over. None may send, because the first press closed voting.
    scene->PressPill(2);
    scene->PressPill(0);
    Advance(5);
    scene->PressPill(1);
    EXPECT_EQ(scene->socket.Count(EmitType::answer), 1) << "one vote per question and phone";
}

TEST_F(AnonymousGameModeTest, VoteAnimationHandsOverToTheWaitingPanelOnTime) {
    Open(5);
    AnonymousGameMode* view = View();
    Element* pressed = view->playerVoteSystem->listPlayerProfileContainer[1];
    scene->PressPill(1);
    // The steps add up from the press: 0.5 s pressed in, 1.0 s back to size, 1.75 s tilted, 2.3 s
    // panels gone, 2.8 s titles and waiting panel shown, 3.8 s all at rest.
    Advance(0.5);
    EXPECT_NEAR(pressed->Scale().x, AnonymousGameMode::PRESS_SCALE, 1e-6);
    Advance(0.5);
    EXPECT_NEAR(pressed->Scale().x, 1.0, 1e-6);
    Advance(0.75); // 1.75: the tilt is done, the slides begin
    // Neighbouring pills tilt in opposite directions.
    EXPECT_NEAR(view->playerVoteSystem->listPlayerPills[0]->GetElement()->RotationZ(), 10, 1e-6);
    EXPECT_NEAR(view->playerVoteSystem->listPlayerPills[1]->GetElement()->RotationZ(), -10.15, 1e-6);
    Advance(0.55);
    // By 2.3 s the vote panel has sunk by more than half its height, while the waiting panel is
    // not shown yet.
    EXPECT_LT(view->rectVoteSystem->AnchoredPosition().y, -view->rectVoteSystem->Height() / 2);
    EXPECT_LT(view->rectQuestionBox->AnchoredPosition().y, 0);
    EXPECT_FALSE(Active(view->whoCompletedVoting->GetElement()));
    Advance(0.5); // 2.8: titles and the waiting panel are on their way
    EXPECT_TRUE(Active(view->txtTitle->GetElement()));
    EXPECT_TRUE(Active(view->txtSubTitle->GetElement()));
    EXPECT_TRUE(Active(view->whoCompletedVoting->GetElement()));
    Advance(1.0);
    EXPECT_DOUBLE_EQ(view->txtTitle->GetElement()->AnchoredPosition().x, 0);
    EXPECT_DOUBLE_EQ(view->whoCompletedVoting->GetElement()->AnchoredPosition().y, AnonymousGameMode::WAITING_PANEL_Y);
    EXPECT_EQ(VisibleSlots(), 5);
}

TEST_F(AnonymousGameModeTest, WaitingPanelReplaysEarlierVotesThenFillsOneSlotPerNewVote) {
    Open(5);
    // The first number is the voter, the second the player voted for. These three reports arrive
    // before the waiting panel is open, so they must be kept and replayed when it comes.
    scene->VoteReported(3, 1);
    scene->VoteReported(4, 1);
    scene->VoteReported(2, 0);
    scene->PressPill(1);
    Advance(2.9);
    ASSERT_TRUE(Active(View()->whoCompletedVoting->GetElement()));
    // Gives the replayed covers time to slide down; checked sooner, a cover still moving would
    // count as not revealed.
    Advance(1.1);
    EXPECT_TRUE(SlotRevealed(0));
    EXPECT_TRUE(SlotRevealed(1));
    EXPECT_TRUE(SlotRevealed(2));
    // The own press does not fill a slot. The fourth stays covered until a report for the own
    // player, number 0, arrives below.
    EXPECT_FALSE(SlotRevealed(3));
    EXPECT_EQ(View()->whoCompletedVoting->listAnonymousVoters[0]->playerID, "player_3") << "in the order reported";

    scene->VoteReported(0, 2);
    Advance(1.1);
    EXPECT_TRUE(SlotRevealed(3));
    EXPECT_FALSE(SlotRevealed(4));

    // More votes than players, and a stranger's: nothing breaks, no slot beyond the room.
    scene->VoteReported(1, 2);
    // Raised directly on the event, since a voter with this id has no seat in the scene.
    SocketHandlerManager::OnVoteCasted.Invoke("nobody", "player_1");
    scene->VoteReported(1, 2);
    scene->VoteReported(2, 2);
    Advance(1.1);
    EXPECT_TRUE(SlotRevealed(4));
    EXPECT_EQ(VisibleSlots(), 5);
    // Index 5 is a sixth cover, one more than the room of five needs, and the surplus votes must
    // leave it alone.
    EXPECT_FALSE(SlotRevealed(5));
}

TEST_F(AnonymousGameModeTest, TimerEventClosesVotingAndChangesNothingElse) {
    Open(3);
    // The event is raised by hand, so the test does not depend on the time limit.
    BusTimer::OnLocalTimerEnded.Invoke();
    EXPECT_FALSE(View()->_canVote);
    scene->PressPill(0);
    // A vote animation takes 3.8 s to settle, so after 4 s one started by mistake would show in
    // the scale, the panel position or the waiting panel.
    Advance(4);
    EXPECT_TRUE(scene->socket.sent.empty());
    EXPECT_DOUBLE_EQ(View()->playerVoteSystem->listPlayerProfileContainer[0]->Scale().x, 1.0);
    EXPECT_DOUBLE_EQ(View()->rectVoteSystem->AnchoredPosition().y, AnonymousGameMode::VOTE_PANEL_Y);
    EXPECT_FALSE(Active(View()->whoCompletedVoting->GetElement()));
}

TEST_F(AnonymousGameModeTest, TimerRunsOutAboutTheLimitAfterTheServerStart) {
    scene->Seat(3);
    scene->Ask(1, 5, "Late?", 15);
    Advance(0.75 + 0.85);
    EXPECT_NEAR(View()->busTimer->Value(), 16.0 / 20, 1e-9);
    Advance(5);
    EXPECT_FALSE(View()->_canVote);
}

TEST_F(AnonymousGameModeTest, ResultDuringTheVoteAnimationSkipsTheWaitingPanel) {
    Open(4);
    scene->PressPill(0);
    // At 0.7 s the pressed pill is still animating, long before the waiting panel would open at
    // 2.8 s.
    Advance(0.7);
    scene->Result({1, 0, 0, 0});
    // The result panel opens half a second after the result: not yet at 0.45 s, there at 0.55 s.
    Advance(0.45);
    EXPECT_FALSE(View()->IsResultPanelVisible());
    Advance(0.1);
    EXPECT_TRUE(View()->IsResultPanelVisible());
    EXPECT_FALSE(Active(View()->rectVoteSystem));
    EXPECT_FALSE(Active(View()->busTimer->GetElement()));
    // Runs well past the moment when the waiting panel and title would have appeared, to show that
    // the result called off the rest of the vote animation.
    Advance(4);
    EXPECT_FALSE(Active(View()->whoCompletedVoting->GetElement()));
    EXPECT_FALSE(Active(View()->txtTitle->GetElement()));
    EXPECT_TRUE(View()->IsResultPanelVisible());
}

TEST_F(AnonymousGameModeTest, ResultWhileTheGhostWaitsHidesTheWaitingPanelHalfASecondLater) {
    Open(4);
    scene->PressPill(0);
    Advance(3.6); // the ghost is mid-sequence
    AnonymousShowGhostLoading* loader = View()->LoaderGhost();
    ASSERT_TRUE(Active(loader->GetElement()));
    scene->Result({1, 0, 0, 0});
    scene->Result({1, 0, 0, 0}); // a repeated result is ignored
    // Checks at 0.3 s and 0.6 s lie on either side of the half second after which the waiting
    // panel gives way to the result.
    Advance(0.3);
    EXPECT_TRUE(Active(View()->whoCompletedVoting->GetElement()));
    Advance(0.3);
    EXPECT_FALSE(Active(View()->whoCompletedVoting->GetElement()));
    EXPECT_FALSE(Active(loader->GetElement()));
    EXPECT_TRUE(View()->IsResultPanelVisible());
}

TEST_F(AnonymousGameModeTest, AResultBeforeAnyVoteStillShowsTheTally) {
    Open(3);
    // Nobody pressed a pill on this phone, so the panel must open from the result alone, without a
    // finished vote animation before it.
    scene->Result({0, 2, 1});
    Advance(0.6);
    EXPECT_TRUE(View()->IsResultPanelVisible());
    EXPECT_TRUE(scene->socket.sent.empty());
}

TEST_F(AnonymousGameModeTest, GhostCardReadsTheQuestionAndWaitsAfterItsSequence) {
    Open(4);
    scene->PressPill(0);
    // 2.8 s after the press the waiting panel and its ghost loader are active, but the card is
    // still hidden.
    Advance(2.8);
    AnonymousShowGhostLoading* loader = View()->LoaderGhost();
    ASSERT_TRUE(Active(loader->GetElement()));
    EXPECT_EQ(loader->txtQuestionNumber->GetText(), QStringLiteral("3/10"));
    EXPECT_EQ(loader->txtQuestion->GetText(), QStringLiteral("Who sings in the shower?"));
    EXPECT_FALSE(Active(loader->rectTextQuestionBox)) << "the card comes up with the hands";
    Advance(0.75);
    EXPECT_TRUE(Active(loader->rectTextQuestionBox));
    EXPECT_FALSE(Active(loader->rectTextLoading));
    // At 5.55 s after the press the ghost has sunk to its waiting place and the loading text takes
    // over.
    Advance(2.0);
    EXPECT_DOUBLE_EQ(loader->rectGhostParent->AnchoredPosition().y, AnonymousShowGhostLoading::SINK_Y);
    EXPECT_TRUE(Active(loader->rectTextLoading));
}

TEST_F(AnonymousGameModeTest, WithoutNetworkTheVoteIsNotSentAndVotingStaysClosed) {
    Open(3);
    scene->fake.reachability.SetReachable(false);
    scene->PressPill(1);
    EXPECT_TRUE(scene->socket.sent.empty());
    EXPECT_TRUE(scene->app->GetCommonView().IsInfoPopupVisible());
    scene->fake.reachability.SetReachable(true);
    // The network is back, yet nothing is sent: the failed press already closed voting for this
    // question.
    scene->PressPill(1);
    EXPECT_TRUE(scene->socket.sent.empty());
}

TEST_F(AnonymousGameModeTest, ShowingTheQuestionAgainStartsItOver) {
    Open(4);
    scene->VoteReported(2, 1);
    scene->PressPill(1);
    Advance(4);
    // Reconnection data for the same question re-shows the screen.
    scene->app->GetViewManager().ShowAnonymousMode();
    // The same 0.8 s as in Open, now for the second showing's entry slides.
    Advance(0.8);
    EXPECT_TRUE(View()->_canVote);
    // The votes of the earlier showing must be forgotten, or the waiting panel would replay them
    // on top of new ones.
    EXPECT_TRUE(View()->whoCastedTheirVote.empty());
    EXPECT_EQ(VisiblePills(), 4);
    EXPECT_FALSE(Active(View()->whoCompletedVoting->GetElement()));
    EXPECT_DOUBLE_EQ(View()->rectVoteSystem->AnchoredPosition().y, AnonymousGameMode::VOTE_PANEL_Y);
    for (PlayerPillData* pill : View()->playerVoteSystem->listPlayerPills)
        EXPECT_DOUBLE_EQ(pill->GetElement()->RotationZ(), 0);
    Advance(3);
    EXPECT_DOUBLE_EQ(View()->rectVoteSystem->AnchoredPosition().y, AnonymousGameMode::VOTE_PANEL_Y)
        << "the earlier showing's vote animation leaves this one alone";
    scene->PressPill(3);
    // One answer from each showing: the restart opens voting again, so the second press sends as
    // well.
    EXPECT_EQ(scene->socket.Count(EmitType::answer), 2);
}

TEST_F(AnonymousGameModeTest, CloseAsksAndYesLeavesForThePlayerEntry) {
    Open(3);
    View()->OnCloseButtonClick();
    CommonView& popups = scene->app->GetCommonView();
    ASSERT_TRUE(popups.IsInfoPopupVisible());
    ASSERT_TRUE(popups.GetParts().btnInfoNegative);
    // The negative button closes the popup and sends nothing, so the player stays in the battle.
    popups.GetParts().btnInfoNegative->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(popups.IsInfoPopupVisible());
    EXPECT_TRUE(scene->socket.sent.empty());

    // The popup went away with the first choice, so it has to be opened again for the second.
    View()->OnCloseButtonClick();
    popups.GetParts().btnInfoPositive->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(scene->socket.Count(EmitType::leaveBattle), 1);
    // Leaves time for the change of view before the current view's name is read.
    Advance(0.6);
    EXPECT_EQ(scene->app->GetViewManager().CurrentViewName(), QStringLiteral("EnterPlayerView"));
}

} // namespace

namespace {

// The server's events through the real dispatcher: "startBattle", "question" (type 1),
// "votesCasted" and "result" decoded, stored and announced as in a game.
TEST_F(AnonymousGameModeTest, PlaysAQuestionFromTheServersEvents) {
    scene->Seat(3, {"Ann", "Bo", "Cy"});
    SocketHandlerManager& socket = scene->app->GetSocketHandlerManager();
    using Json = SocketHandlerManager::SocketJson;
    // The owner is this phone's own id, which makes it the host and is what later brings up
    // Continue.
    socket.OnStartBattle(Json::array({Json{{"owner", scene->own},
                                           {"totalQuestions", 4},
                                           {"count", 3},
                                           {"timeLimitPerQue", 15999},
                                           {"users", Json::object()}}}));
    // The start time is taken from the scene's clock and sent as text in milliseconds, so the
    // timer agrees with the time the test steps through.
    socket.OnQuestion(Json::array({Json{{"startedAt", std::to_string(scene->NowMs())},
                                        {"id", 7},
                                        {"type", 1},
                                        {"queNo", 2},
                                        {"que", Json{{"en", "Who laughs loudest?"}}},
                                        {"players", Json::array()}}}));
    EXPECT_EQ(scene->app->GetViewManager().CurrentViewName(), QStringLiteral("AnonymousGameMode"));
    Advance(0.8);
    EXPECT_EQ(View()->txtQuestionNumber->GetText(), QStringLiteral("2/4"));
    EXPECT_EQ(View()->txtQuestion->GetText(), QStringLiteral("Who laughs loudest?"));

    scene->PressPill(2);
    // The question number came in as the number 2 and leaves as the string "2". at(0) throws if
    // nothing was sent, where plain indexing would be undefined.
    EXPECT_EQ(scene->socket.sent.at(0).payload->dump(), R"({"queNo":"2","votedTo":"player_2","location":null})");
    socket.OnVotesCasted(Json::array({Json{{"location", nullptr}, {"votedTo", "player_2"}, {"userId", scene->own}}}));
    // The list holds the voter's id, not the id of the player voted for.
    EXPECT_EQ(View()->whoCastedTheirVote, std::vector<std::string>{scene->own});

    socket.OnResult(Json::array({Json{
        {"winner", "player_2"},
        {"totalVotes", 3},
        {"users", Json::array({Json{{"id", "player_2"}, {"name", "Cy"}, {"profile", ""}, {"votes", Json::array()}, {"voteCount", 2}},
                               Json{{"id", scene->own}, {"name", "Ann"}, {"profile", ""}, {"votes", Json::array()}, {"voteCount", 1}},
                               Json{{"id", "player_1"}, {"name", "Bo"}, {"profile", ""}, {"votes", Json::array()}, {"voteCount", 0}}})}}}));
    // Half a second until the panel opens, then 1.7 s for the bars and their numbers to finish.
    Advance(0.5 + 1.7);
    ASSERT_TRUE(View()->IsResultPanelVisible());
    AnonymousResult* result = View()->anonymousResult;
    EXPECT_EQ(result->listPlayers[0]->playerName, "Cy");
    // Two of three votes are 66.67 percent, cut to 66 rather than rounded to 67; one of three
    // gives 33.
    EXPECT_EQ(result->listVoteValue[0]->GetText(), QStringLiteral("66%"));
    EXPECT_EQ(result->listVoteValue[1]->GetText(), QStringLiteral("33%"));
    // Continue comes 4 s after the panel opens, and this step brings the time to about 5.2 s.
    Advance(3.5);
    ASSERT_TRUE(Active(View()->ContinueButton())) << "the server named this phone the host";
    View()->ContinueButton()->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(scene->socket.Count(EmitType::changeQuestion), 1);
}

} // namespace

namespace {

TEST_F(AnonymousGameModeTest, ATapOnAPillVotesForThatPlayer) {
    Open(4);
    engine::Engine& eng = scene->Engine();
    // Clicks at the pill's place on the screen, so the press has to find its way through the
    // engine's input instead of the scene's PressPill. An element lying over the pill would make
    // this fail.
    eng.Input().Click(eng.ScreenPointOf(View()->playerVoteSystem->listPlayerPills[3]->GetElement()));
    ASSERT_EQ(scene->socket.Count(EmitType::answer), 1);
    EXPECT_EQ(scene->socket.sent[0].payload->at("votedTo"), "player_3");
}

} // namespace
