/*
 * Drives the exposed screen through its opening, vote and result, and checks what the player sees
 * and what goes out on the socket. Open builds a fresh App, fills the room and the question, shows
 * the screen and advances the clock, in that order. Votes then go in through the view's own
 * handler and results through the fixture's Result, after which Advance moves the animations to
 * the moment under test. Expected times add up from the last triggering event, so changing one
 * Advance shifts the checks after it.
 */
#include "PlayFixture.h"

#include "device/AvatarSlot.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "play/anonymous/timer/BusTimer.h"
#include "play/battle/exposed/ExposedGameMode.h"
#include "play/battle/exposed/ExposedVoter.h"
#include "play/battle/exposed/ExposedWhoVotedMe.h"
#include "play/battle/exposed/PlayerVoteSystemExposed.h"
#include "setup/entry/widgets/CustomGridLayout.h"

using namespace battletest;
using engine::Element;

namespace {

// Keeps a pointer to the shown view, which belongs to the App: it's set by Open and must not be
// used after the App is reset.
class ExposedTest : public PlayFixture {
protected:
    // Shows the screen for question 3 of 10 in a room of `players` and plays the opening.
    void Open(int players, bool host = false, double settle = 3.5) {
        Build();
        Room(players, host);
        Question(3);
        app->GetViewManager().ShowExposedMode();
        view = Find(u"ExposedGameMode")->GetComponent<ExposedGameMode>();
        // The default of 3.5 s lies past the 2.75 s at which the boxes and the timer come in, so
        // tests that use it start with voting open.
        Advance(settle);
    }
    QString Text(QStringView path) { return Find(path)->GetComponent<engine::Text>()->GetText(); }
    // Tiles follow the roster, so tile 0 is the own player and tile 2 is p2. The index isn't
    // checked against the room size.
    ExposedVoter* Tile(int i) { return view->VoteSystem()->Tiles()[size_t(i)]; }
    // Goes straight to the handler and bypasses the button, so a refused vote is refused by the
    // view's own state and not by a disabled button.
    void Press(int i) { view->OnVoteCasted(Tile(i)->GetElement()); }
    // Reads each tile's own active flag, so a tile counts even while a parent is hidden; the
    // callers check the panel's visibility separately.
    int VisibleVoterTiles() {
        int n = 0;
        for (ExposedVoter* t : view->WhoVotedMe()->Tiles()) n += t->GetElement()->ActiveSelf() ? 1 : 0;
        return n;
    }
    Element* GirlBox() { return Find(u"ExposedGameMode/rectTxtBoxGirl"); }

    ExposedGameMode* view = nullptr;
};

TEST_F(ExposedTest, OpeningFillsTheQuestionAndEndsInTheVotingLayout) {
    Open(4, false, 2.6);
    EXPECT_EQ(Text(u"ExposedGameMode/txtQuestionNumber"), QStringLiteral("3/10"));
    EXPECT_EQ(Text(u"ExposedGameMode/txtQuestion"), QStringLiteral("Who is the funniest?"));
    EXPECT_EQ(app->GetGameManager().GetGameState(), GameState::Game);
    // The boxes and the timer come in at 2.75 s.
    EXPECT_FALSE(Visible(u"ExposedGameMode/rectTxtBoxGirl"));
    EXPECT_FALSE(Visible(u"ExposedGameMode/busTimer"));
    // The clock now stands at 2.9 s, just past the entrance at 2.75 s.
    Advance(0.3);
    EXPECT_TRUE(Visible(u"ExposedGameMode/rectTxtBoxGirl"));
    EXPECT_TRUE(Visible(u"ExposedGameMode/rectTxtBoxBoy"));
    EXPECT_TRUE(view->Timer()->IsCounting());
    // At 3.9 s the moves have ended, so the positions below are resting places and not points
    // along a tween.
    Advance(1.0);
    Element* girl = Find(u"ExposedGameMode/rectImgGirl");
    Element* boy = Find(u"ExposedGameMode/rectImgBoy");
    EXPECT_NEAR(girl->AnchoredPosition().x, -345, 1);
    EXPECT_NEAR(girl->AnchoredPosition().y, -865, 1);
    EXPECT_NEAR(boy->AnchoredPosition().x, 345, 1);
    EXPECT_NEAR(boy->AnchoredPosition().y, 380, 1);
    EXPECT_FALSE(Visible(u"ExposedGameMode/rectImgLightningBolt"));
    EXPECT_NEAR(GirlBox()->RotationZ(), 0, 0.01);
    // The box already rests at the height used for the result while voting is still open.
    EXPECT_NEAR(GirlBox()->AnchoredPosition().y, ExposedGameMode::GIRL_BOX_RESULT_Y, 1);
    int shown = 0;
    for (ExposedVoter* t : view->VoteSystem()->Tiles()) shown += t->GetElement()->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(Tile(2)->GetPlayerID(), "p2");
}

TEST_F(ExposedTest, AVoteSendsOneAnswerAndFadesTheOthers) {
    Open(4);
    Press(2);
    auto answers = socket.Of(EmitType::answer);
    ASSERT_EQ(answers.size(), 1u);
    // Stops the test here if the payload is empty, since the next line dereferences it.
    ASSERT_TRUE(answers[0].payload);
    // The payload is an ordered JSON object, so keys keep their insertion order and the text can
    // be compared whole. The question number travels as a string, and location is null because
    // this mode has no vote position.
    EXPECT_EQ(answers[0].payload->dump(), R"({"queNo":"3","votedTo":"p2","location":null})");
    Advance(0.4);
    EXPECT_NEAR(Tile(2)->GetElement()->Scale().x, 1.125, 1e-6);
    // One vote locks all four tiles, the chosen one included; only the opacity tells them apart,
    // 1.0 for tile 2 and 0.25 for the rest.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Tile(i)->VoteButton()->Interactable()) << i;
        const double expected = i == 2 ? 1.0 : 0.25;
        EXPECT_NEAR(Tile(i)->PlayerPicture()->Color().alphaF(), expected, 0.01) << i;
        EXPECT_NEAR(Tile(i)->VoteButton()->TargetGraphic()->Color().alphaF(), expected, 0.01) << i;
    }
}

TEST_F(ExposedTest, NoVoteAfterTheTimerEnded) {
    Open(4);
    // Raises the timer's static event by hand instead of letting the 20 s limit run out.
    BusTimer::OnLocalTimerEnded.Invoke();
    Press(1);
    EXPECT_TRUE(socket.Of(EmitType::answer).empty());
}

// One row of the outcome table. The own id is written as "" because it can't be read until an App
// exists; the test swaps in the real id after Open.
struct ResultCase {
    const char* name;
    int players;
    std::vector<std::pair<std::string, std::vector<std::string>>> votes; // "" is the own id
    QString winnerText;
    // Holds the expected own-votes line, or nullopt when that line must stay hidden.
    std::optional<QString> selfVote;
    std::string subject; // "" is the own id
    int voterTiles;
    // gtest finds this by argument-dependent lookup and prints the case name in failures instead
    // of raw bytes.
    friend void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }
};

class ExposedResultTest : public ExposedTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ExposedResultTest, ShowsTheOutcome) {
    const ResultCase& c = GetParam();
    Open(c.players);
    // Needs the App that Open has just built, so it can't run when the table is set up.
    auto id = [this](const std::string& s) { return s.empty() ? Self() : s; };
    std::vector<std::pair<std::string, std::vector<std::string>>> votes;
    for (const auto& [who, voters] : c.votes) {
        std::vector<std::string> v;
        for (const auto& x : voters) v.push_back(id(x));
        votes.push_back({id(who), v});
    }
    Result(votes);
    // Runs past 0.75 s after the result, when the subject comes in.
    Advance(1.4);
    EXPECT_EQ(Text(u"ExposedGameMode/txtWinnerText"), c.winnerText);
    EXPECT_EQ(Visible(u"ExposedGameMode/txtSelfVote"), c.selfVote.has_value());
    if (c.selfVote) {
        EXPECT_EQ(Text(u"ExposedGameMode/txtSelfVote"), *c.selfVote);
    }
    // The own-votes line adds 70 units to the box; without it the box keeps the plain result
    // height.
    EXPECT_NEAR(GirlBox()->Height(), view->ResultHeight() + (c.selfVote ? 70 : 0), 0.01);
    Element* picture = Find(u"ExposedGameMode/objWinnerPlayer");
    ASSERT_NE(picture->GetComponent<AvatarSlot>(), nullptr);
    EXPECT_EQ(picture->GetComponent<AvatarSlot>()->PlayerID(), id(c.subject));
    // The result replaces the voting grid with the panel of voters.
    EXPECT_FALSE(Visible(u"ExposedGameMode/playerVoteSystem"));
    EXPECT_TRUE(Visible(u"ExposedGameMode/exposedWhoVotedMe"));
    EXPECT_EQ(VisibleVoterTiles(), c.voterTiles);
}

// Percentages drop the fraction: 3 of 4 votes is 75%, 2 of 3 is 66% and 1 of 3 is 33%. In a tie
// the subject is the own player even with no votes, as in SharedTop, where 0 of 4 gives 0% and an
// empty panel. The own-votes line appears only in OtherWinner, where someone else wins and the own
// player has a vote.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ExposedResultTest,
    ::testing::Values(
        ResultCase{"OtherWinner", 4, {{"p1", {"", "p2", "p3"}}, {"", {"p1"}}, {"p2", {}}, {"p3", {}}},
                   "Player 1 got 75%!", QStringLiteral("Votes for you: 1"), "p1", 3},
        ResultCase{"SharedTop", 4, {{"p1", {"", "p2"}}, {"p2", {"p1", "p3"}}, {"", {}}, {"p3", {}}},
                   "Tie! You got 0%.", std::nullopt, "", 0},
        ResultCase{"ThreeWayTie", 3, {{"", {"p1"}}, {"p1", {"p2"}}, {"p2", {""}}}, "Tie! You got 33%.", std::nullopt,
                   "", 1},
        ResultCase{"SelfWinner", 3, {{"", {"p1", "p2"}}, {"p1", {""}}, {"p2", {}}}, "You got 66%!", std::nullopt, "",
                   2},
        ResultCase{"NoVotes", 3, {{"", {}}, {"p1", {}}, {"p2", {}}}, "Nobody voted", std::nullopt, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExposedTest, HostGetsContinueThreeSecondsAfterTheSubjectAndSendsOnce) {
    Open(3, /*host=*/true);
    Result({{"p1", {"p2"}}});
    // Subject and continue routine at 0.75 s; the button 3 s later.
    Advance(0.75 + 2.9);
    // The clock is at 3.65 s, a tenth of a second before the button is due at 3.75 s.
    EXPECT_FALSE(Visible(u"ExposedGameMode/rectContinueButton"));
    // Reaches 4.35 s, which leaves 0.6 s for the button to slide to its resting place.
    Advance(0.7);
    ASSERT_TRUE(Visible(u"ExposedGameMode/rectContinueButton"));
    EXPECT_NEAR(Find(u"ExposedGameMode/rectContinueButton")->AnchoredPosition().y, -135, 1);
    view->OnContinueButtonClick();
    // The second click stands for a double press and must not skip a question by sending again.
    view->OnContinueButtonClick();
    EXPECT_EQ(socket.Of(EmitType::changeQuestion).size(), 1u);
}

TEST_F(ExposedTest, GuestNeverGetsContinue) {
    Open(3);
    Result({{"p1", {"p2"}}});
    // Well beyond the 3.75 s at which a host would have the button.
    Advance(6);
    EXPECT_FALSE(Visible(u"ExposedGameMode/rectContinueButton"));
}

TEST_F(ExposedTest, AHandOverOnTheResultBringsContinueThreeSecondsLater) {
    Open(3);
    Result({{"p1", {"p2"}}});
    Advance(6);
    // The store changes before the event is raised, so a listener that looks up the host finds the
    // new one.
    Data().SetHostID(Self());
    SocketHandlerManager::OnHostChanged.Invoke();
    // The three seconds count from the hand-over; the 6 s already spent on the result don't
    // shorten them.
    Advance(2.9);
    EXPECT_FALSE(Visible(u"ExposedGameMode/rectContinueButton"));
    Advance(0.7);
    ASSERT_TRUE(Visible(u"ExposedGameMode/rectContinueButton"));
    view->OnContinueButtonClick();
    EXPECT_EQ(socket.Of(EmitType::changeQuestion).size(), 1u);
}

TEST_F(ExposedTest, RepeatedResultIsIgnoredAndTheNextQuestionResetsTheBox) {
    Open(4);
    Result({{"p1", {"", "p2", "p3"}}, {"", {"p1"}}});
    Advance(1.5);
    // Raises the event again with the same stored data. Handling it twice could add the 70 units a
    // second time, which the height check below would catch.
    SocketHandlerManager::OnResultArrival.Invoke();
    Advance(1.5);
    EXPECT_NEAR(GirlBox()->Height(), view->ResultHeight() + 70, 0.01);
    Question(4);
    // Shows the screen again in the same App, and the checks go through the old view pointer, so
    // the component has to reset itself rather than be replaced.
    app->GetViewManager().ShowExposedMode();
    Advance(0.1);
    EXPECT_NEAR(GirlBox()->Height(), view->OriginalHeight(), 0.01);
    EXPECT_FALSE(view->ResultArrived());
    EXPECT_TRUE(view->CanVote());
}

// Every player of the room can be voted for and shown as a voter, and the box fits what it
// holds: no tile outside it, no empty half under the grid.
TEST_F(ExposedTest, TheBoxFitsTheRoomWhileVotingAndAtTheResult) {
    for (int players : {3, 4, 8, 9, 12}) {
        SCOPED_TRACE(players);
        Open(players);
        Advance(1.0);
        // Brings the layout up to date before world rectangles are read.
        app->GetEngine().UpdateLayout();
        // World y grows upward here: y is the bottom edge of a rectangle and y plus height its
        // top.
        const engine::Rect box = GirlBox()->WorldRect();
        auto inside = [&](Element* e) {
            const engine::Rect r = e->WorldRect();
            return r.x >= box.x - 0.5 && r.x + r.width <= box.x + box.width + 0.5 && r.y >= box.y - 0.5 &&
                   r.y + r.height <= box.y + box.height + 0.5;
        };
        int shown = 0;
        // Starts at the top of the box and sinks to the bottom edge of the lowest tile.
        double gridBottom = box.y + box.height;
        for (int i = 0; i < players; ++i) {
            Element* tile = Tile(i)->GetElement();
            ASSERT_TRUE(tile->ActiveInHierarchy()) << i;
            EXPECT_EQ(Tile(i)->GetPlayerID(), i == 0 ? Self() : "p" + std::to_string(i));
            EXPECT_TRUE(inside(tile)) << i;
            gridBottom = std::min(gridBottom, tile->WorldRect().y);
            ++shown;
        }
        EXPECT_EQ(shown, players);
        // Below the last row only the grid's margin and a little room.
        EXPECT_LT(gridBottom - box.y, 200);

        // Everyone votes for p1: the panel shows every voter, inside the box.
        std::vector<std::string> voters{""};
        // Leaves out p1, who votes for the own player instead, so a room of 12 gives 11 voters for
        // p1.
        for (int i = 2; i < players; ++i) voters.push_back("p" + std::to_string(i));
        for (auto& v : voters) v = v.empty() ? Self() : v;
        // The single vote for the own player makes the own-votes line appear, which the last check
        // of the loop needs.
        Result({{"p1", voters}, {Self(), {"p1"}}});
        Advance(3);
        app->GetEngine().UpdateLayout();
        const engine::Rect resultBox = GirlBox()->WorldRect();
        int voterTiles = 0;
        for (ExposedVoter* t : view->WhoVotedMe()->Tiles()) {
            // Skips spare tiles that have no voter to show.
            if (!t->GetElement()->ActiveInHierarchy()) continue;
            ++voterTiles;
            const engine::Rect r = t->GetElement()->WorldRect();
            EXPECT_GE(r.y, resultBox.y - 0.5);
            EXPECT_LE(r.y + r.height, resultBox.y + resultBox.height + 0.5);
        }
        EXPECT_EQ(voterTiles, int(voters.size()));
        // The own-votes line stays clear of the panel.
        const engine::Rect line = Find(u"ExposedGameMode/txtSelfVote")->WorldRect();
        const engine::Rect panel = view->WhoVotedMe()->Grid()->rectImageBG->WorldRect();
        EXPECT_GE(line.y, panel.y + panel.height - 0.5);
        // Ends this App before the next pass builds its own. The view pointer is stale until Open
        // sets it again.
        app.reset();
    }
}

// A result during the opening must not be undone by the opening's later steps.
TEST_F(ExposedTest, ResultDuringTheOpeningStopsIt) {
    // At 0.7 s the opening still has its later steps ahead, among them the timer's start at 2.75
    // s.
    Open(3, false, 0.7);
    Result({{"p1", {"p2"}}});
    // Carries the clock to 4.7 s, past every moment at which the opening would have brought in the
    // boxes and the timer.
    Advance(4);
    EXPECT_TRUE(view->ResultArrived());
    EXPECT_FALSE(Visible(u"ExposedGameMode/busTimer"));
    EXPECT_FALSE(view->Timer()->IsCounting());
    EXPECT_NEAR(GirlBox()->AnchoredPosition().y, ExposedGameMode::GIRL_BOX_RESULT_Y, 1);
    EXPECT_EQ(Text(u"ExposedGameMode/txtWinnerText"), QStringLiteral("Player 1 got 100%!"));
}

} // namespace

namespace {

TEST_F(ExposedTest, AfterAReconnectionTheResultStopsEveryTween) {
    Open(3, false, 0.3);
    // Must be set before the result arrives. It's a static value that outlives the App, and
    // TearDown puts it back.
    DataManager::reconnectionTime = std::chrono::system_clock::now();
    Result({{"p1", {"p2"}}});
    // Checked without advancing the clock, so the tweens must be stopped while the result event is
    // being handled, not on a later tick.
    EXPECT_EQ(app->GetEngine().TweenManager().ActiveCount(), 0);
    Advance(2);
    EXPECT_TRUE(view->ResultArrived());
}

} // namespace
