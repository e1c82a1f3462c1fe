/*
 * Plays a battle round from outside. Open builds the app with a room and the pair p1 and p2, shows
 * the view and lets the draw run; the tests then tap, report other votes or deliver a tally
 * through the static socket events, and read the view, the recorded answers and the flying copies.
 * Many checks stand just before or after a deadline: voting is open at 6.2 s, a vote flies for 1.5
 * s, flights still owed start 0.5 s after the result, and the host's Continue comes 3 s after the
 * last landing.
 */
#include "PlayFixture.h"

#include "engine/components/Text.h"
#include "engine/core/Waits.h"
#include "play/anonymous/timer/BusTimer.h"
#include "play/battle/BattleGameMode.h"
#include "play/battle/draw/SelectRandomTwoPlayer.h"
#include "play/battle/draw/WhoAreSelected.h"
#include "play/battle/voting/Voters.h"
#include "setup/entry/widgets/CustomGridLayout.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"

using namespace battletest;
using engine::Element;
using engine::Vector2;

namespace {

constexpr double VOTING_OPEN = 6.2; // the draw has placed the pair and opened the panel

class BattleTest : public PlayFixture {
protected:
    // The default settle ends with voting open, while a shorter one stops inside the draw. The
    // view pointer is set here and belongs to the app's element tree, so it goes stale once the
    // app is reset.
    void Open(int players, bool host = false, double settle = VOTING_OPEN) {
        Build();
        Room(players, host);
        Question(3, {"p1", "p2"});
        app->GetViewManager().ShowBattleMode();
        view = Find(u"BattleGameMode")->GetComponent<BattleGameMode>();
        Advance(settle);
    }
    Voters* Panel() { return view->GetVoters(); }
    QString Text(QStringView path) { return Find(path)->GetComponent<engine::Text>()->GetText(); }
    // Read afresh on each call, because the candidates move during the round. The offset keeps the
    // point a little away from the candidate's own position.
    Vector2 On(int candidate) { return view->Candidate(candidate)->GetElement()->Position() + Vector2{20, -30}; }
    int LiveCopies() {
        int n = 0;
        // Empty entries are skipped, so the count is of copies that still exist.
        for (const auto& c : Panel()->FlyingCopies()) n += c ? 1 : 0;
        return n;
    }
    // The tally, each vote with the point where it was tapped.
    void BattleResult(const std::vector<std::string>& forLeft, const std::vector<std::string>& forRight) {
        std::vector<SocketModels::Users> users;
        int total = 0;
        for (int side = 0; side < 2; ++side) {
            SocketModels::Users u;
            u.id = side == 0 ? "p1" : "p2";
            u.name = side == 0 ? "Player 1" : "Player 2";
            // The votes for a side all share this one point.
            const Vector2 point = On(side);
            for (const auto& v : side == 0 ? forLeft : forRight)
                u.votes.push_back({v, Vector2Data{float(point.x), float(point.y)}});
            u.voteCount = int(u.votes.size());
            total += u.voteCount;
            users.push_back(u);
        }
        // The event has no arguments, so the tally goes into the store first.
        Data().SetResultData("", total, users);
        SocketHandlerManager::OnResultArrival.Invoke();
    }
    void OtherVote(const std::string& who, int side) {
        const Vector2 p = On(side);
        SocketHandlerManager::OnBattleVoteCasted.Invoke(who, side == 0 ? "p1" : "p2", Vector2Data{float(p.x), float(p.y)});
    }

    BattleGameMode* view = nullptr;
};

// Looks at the draw 0.1 s, 1.0 s and 4.3 s after it opens: first the texts and voters, then the
// place of the grid, then the locks. All three moments lie before voting opens. With 12 players,
// 10 tiles end up locked.
TEST_F(BattleTest, DrawShowsTheRoomAndLocksAllButThePair) {
    for (int players : {5, 9, 12}) {
        SCOPED_TRACE(players);
        Open(players, false, 0.1);
        EXPECT_EQ(Text(u"BattleGameMode/txtQuestionNumber"), QStringLiteral("3/10"));
        EXPECT_EQ(Text(u"BattleGameMode/rectSubTitle"), QStringLiteral("Player 1 and Player 2 were picked!"));
        EXPECT_EQ(Panel()->GetActiveVoters().size(), size_t(players));
        // The grid in place: every tile on its panel, the panel on the screen.
        Advance(0.9);
        // World rects are read next, so the layout has to be brought up to date first.
        app->GetEngine().UpdateLayout();
        const engine::Rect canvas = app->GetEngine().Root()->WorldRect();
        const engine::Rect grid = view->PairDraw()->Grid()->rectImageBG->WorldRect();
        EXPECT_GE(grid.y, canvas.y);
        for (WhoAreSelected* tile : view->PairDraw()->Tiles()) {
            // Inactive tiles stand for no player in this room and have no place to check.
            if (!tile->GetElement()->ActiveSelf()) continue;
            const engine::Rect r = tile->GetElement()->WorldRect();
            EXPECT_GE(r.y, grid.y - 0.5) << tile->GetPlayerID();
            EXPECT_LE(r.x + r.width, grid.x + grid.width + 0.5) << tile->GetPlayerID();
        }
        Advance(3.3);
        int shown = 0, locked = 0;
        for (WhoAreSelected* tile : view->PairDraw()->Tiles()) {
            if (!tile->GetElement()->ActiveSelf()) continue;
            ++shown;
            const bool pair = tile->GetPlayerID() == "p1" || tile->GetPlayerID() == "p2";
            EXPECT_NEAR(tile->Lock()->Scale().x, pair ? 0.0 : 1.0, 0.05) << tile->GetPlayerID();
            locked += pair ? 0 : 1;
        }
        EXPECT_EQ(shown, players);
        EXPECT_EQ(locked, players - 2);
        // Open builds a new app for the next room size, so the old one is taken down first.
        app.reset();
    }
}

// A full room: every voter's tile is in the panel and flies to its candidate.
TEST_F(BattleTest, EveryPlayerOfAFullRoomHasAVoterTileThatFlies) {
    Open(12);
    app->GetEngine().UpdateLayout();
    const engine::Rect canvas = app->GetEngine().Root()->WorldRect();
    const engine::Rect panel = view->GetVoters()->Tiles()[0]->GetElement()->Parent()->Parent()->WorldRect();
    // Counts from 1 because the own player goes by Self() and not by a p number: p1 to p11 and the
    // own player make the 12.
    for (int i = 1; i < 12; ++i) {
        Element* tile = Panel()->GetBattleVoterByID("p" + std::to_string(i));
        ASSERT_NE(tile, nullptr) << i;
        EXPECT_TRUE(tile->ActiveInHierarchy()) << i;
        const engine::Rect r = tile->WorldRect();
        EXPECT_GE(r.y, canvas.y) << i;
        EXPECT_LE(r.x + r.width, panel.x + panel.width + 0.5) << i;
    }
    OtherVote("p11", 1);
    EXPECT_EQ(Panel()->AnimationCount(), 1);
    EXPECT_EQ(LiveCopies(), 1);
}

// Two-word names wrap between the words: a first name is never cut.
TEST_F(BattleTest, DrawGridShowsFirstNamesWhole) {
    // Set up by hand and not through Open, because the roster needs names of its own.
    Build();
    const char* names[] = {"Joonas Virtanen", "Sofia Wilhelmina", "Mikko Korhonen", "Kim"};
    // One long word without a space to wrap at, so the loop below leaves the own tile out.
    Data().AddPlayer(Self(), "Maximilian-Alexande", "");
    for (int i = 0; i < 4; ++i) Data().AddPlayer("p" + std::to_string(i + 1), names[i], "");
    Data().SetHostID("p1");
    Data().SetTotalQuestions(10);
    Question(3, {"p1", "p2"});
    app->GetViewManager().ShowBattleMode();
    view = Find(u"BattleGameMode")->GetComponent<BattleGameMode>();
    Advance(1.0);
    app->GetEngine().UpdateLayout();
    for (WhoAreSelected* tile : view->PairDraw()->Tiles()) {
        if (!tile->GetElement()->ActiveSelf() || tile->GetPlayerID() == Self()) continue;
        SCOPED_TRACE(tile->GetPlayerID());
        engine::Text* text = tile->NameText();
        EXPECT_FALSE(text->IsTruncated()) << text->DisplayedText().toStdString();
        // The part before the first space has to stand whole at the start of the drawn text. A
        // name without a space, such as Kim, is its own first word.
        const QString first = text->GetText().section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(text->DisplayedText().startsWith(first)) << text->DisplayedText().toStdString();
    }
}

TEST_F(BattleTest, VotingOpensAfterTheDrawWithThePairInPlace) {
    // At 5.0 s the candidates do not take taps yet; the 1.2 s added below make up the 6.2 s of
    // VOTING_OPEN.
    Open(4, false, 5.0);
    EXPECT_FALSE(view->Candidate(0)->interactable);
    Advance(1.2);
    EXPECT_TRUE(view->Candidate(0)->interactable);
    EXPECT_TRUE(view->Candidate(1)->interactable);
    EXPECT_EQ(view->Candidate(0)->playerID, "p1");
    EXPECT_EQ(view->Candidate(1)->playerID, "p2");
    EXPECT_TRUE(Visible(u"BattleGameMode/voters"));
    EXPECT_TRUE(view->Timer()->IsCounting());
    EXPECT_NEAR(view->Candidate(0)->GetElement()->AnchoredPosition().y, BattleGameMode::CANDIDATE_VOTE_Y, 1);
}

// The first tap settles the vote: the second, at another point, sends nothing, and the one answer
// keeps the first point. The own tile gives way to a flying copy, which has finished its 1.5 s
// flight when the test looks at 1.6 s and rests at the tapped point.
TEST_F(BattleTest, OwnTapSendsTheAnswerWithThePointAndFliesOnce) {
    Open(4);
    Panel()->OnRightPlayerClick({12.5, -40});
    Panel()->OnRightPlayerClick({0, 0});
    auto answers = socket.Of(EmitType::answer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].payload->dump(), R"({"queNo":"3","votedTo":"p2","location":{"x":12.5,"y":-40.0}})");
    EXPECT_FALSE(Panel()->GetBattleVoterByID(Self())->ActiveSelf());
    EXPECT_EQ(LiveCopies(), 1);
    // The server's echo of the own vote starts nothing.
    SocketHandlerManager::OnBattleVoteCasted.Invoke(Self(), "p2", Vector2Data{12.5f, -40.0f});
    EXPECT_EQ(LiveCopies(), 1);
    Advance(1.6);
    EXPECT_FALSE(Panel()->IsAnimationRunning());
    Element* copy = Panel()->FlyingCopies()[0].Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->Position().x, 12.5, 0.5);
    EXPECT_NEAR(copy->Position().y, -40, 0.5);
    EXPECT_EQ(copy->Parent()->Name(), QStringLiteral("rectBarbedWire"));
    EXPECT_TRUE(copy->Name().endsWith(QStringLiteral("-AnimObject")));
}

TEST_F(BattleTest, NoTapAfterTheTimerEnded) {
    Open(4);
    // Fires the static event directly in place of a countdown that ran out, so no time has to
    // pass.
    BusTimer::OnLocalTimerEnded.Invoke();
    Panel()->OnLeftPlayerClick({0, 0});
    EXPECT_TRUE(socket.Of(EmitType::answer).empty());
}

// The tally counts p3, whose vote was not reported before. That flight starts 0.5 s after the
// result and takes 1.5 s, so it is under way at 0.6 s and over at 2.2 s, when the shares show. Two
// of three and one of three are cut to 66% and 33%, so the two need not add up to 100.
TEST_F(BattleTest, PendingVoteFliesAtTheResultBeforeTheShares) {
    Open(4);
    OtherVote("p1", 1);
    OtherVote("p2", 0);
    Advance(1.6);
    // Three counted, two seen: one flight is still owed when the result comes.
    BattleResult({"p2", "p3"}, {"p1"});
    Advance(0.6);
    EXPECT_TRUE(Panel()->IsAnimationRunning());
    EXPECT_FALSE(Visible(u"BattleGameMode/rectVoteOfPlayer1"));
    Advance(1.6);
    EXPECT_FALSE(Panel()->IsAnimationRunning());
    EXPECT_EQ(LiveCopies(), 3);
    EXPECT_TRUE(Visible(u"BattleGameMode/rectVoteOfPlayer1"));
    EXPECT_EQ(Text(u"BattleGameMode/rectVoteOfPlayer1"), QStringLiteral("66%"));
    EXPECT_EQ(Text(u"BattleGameMode/rectVoteOfPlayer2"), QStringLiteral("33%"));
}

TEST_F(BattleTest, NamesAndSharesAreDrawnOverTheFacesThatLandOnThem) {
    Open(4);
    // Every vote lands where the left candidate's name and share are read.
    Element* share = Find(u"BattleGameMode/rectVoteOfPlayer1");
    Element* name = Find(u"BattleGameMode/rectLabelsPlayer1/txtPlayerName");
    ASSERT_NE(share, nullptr);
    ASSERT_NE(name, nullptr);
    // Read before a vote lands, so the faces are aimed right at the text that has to stay
    // readable.
    const Vector2 onName = name->Position();
    for (const char* who : {"p1", "p2", "p3"})
        SocketHandlerManager::OnBattleVoteCasted.Invoke(who, "p1", Vector2Data{float(onName.x), float(onName.y)});
    Advance(1.6);
    BattleResult({"p1", "p2", "p3"}, {});
    Advance(3.0);
    ASSERT_TRUE(Visible(u"BattleGameMode/rectVoteOfPlayer1"));
    EXPECT_EQ(Text(u"BattleGameMode/rectVoteOfPlayer1"), QStringLiteral("100%"));

    Element* wire = Find(u"BattleGameMode/rectBarbedWire");
    ASSERT_EQ(LiveCopies(), 3);
    for (int i = 0; i < 2; ++i) {
        Element* labels = view->CandidateLabels(i);
        Element* picture = view->Candidate(i)->GetElement();
        SCOPED_TRACE(i);
        // Drawn in sibling order: after the wire that carries the landed faces.
        EXPECT_EQ(labels->Parent(), wire->Parent());
        EXPECT_GT(labels->SiblingIndex(), wire->SiblingIndex());
        // And under their own picture, wherever the result moved it.
        EXPECT_NEAR(labels->Position().x, picture->Position().x, 1e-6);
        EXPECT_NEAR(labels->Position().y, picture->Position().y, 1e-6);
        EXPECT_TRUE(labels->ActiveInHierarchy());
    }
    EXPECT_NE(name->GetComponent<engine::Text>()->GetText(), QString());
    EXPECT_FALSE(name->GetComponent<engine::Text>()->IsTruncated());
}

// The share drops its fraction and is not rounded: 2 of 3 is 66.67 and gives 66, and 1 of 7 is
// 14.29 and gives 14. A total of 0 gives 0 even with 3 votes, so there is no division by zero.
TEST(BattleShare, IsCutTowardZeroInSinglePrecision) {
    struct Case { int votes, total, share; };
    for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 0}, Case{2, 3, 66}, Case{1, 3, 33}, Case{2, 4, 50}, Case{3, 3, 100},
                          Case{1, 7, 14}})
        EXPECT_EQ(BattleGameMode::SharePercent(c.votes, c.total), c.share) << c.votes << "/" << c.total;
}

TEST_F(BattleTest, NoVotesShowZeroOnBothSides) {
    Open(3);
    // Both candidates are in the tally, each without votes, and so both read 0%. A candidate left
    // out of the tally is another case, in which no shares appear.
    BattleResult({}, {});
    Advance(1.0);
    EXPECT_EQ(Text(u"BattleGameMode/rectVoteOfPlayer1"), QStringLiteral("0%"));
    EXPECT_EQ(Text(u"BattleGameMode/rectVoteOfPlayer2"), QStringLiteral("0%"));
    EXPECT_TRUE(Visible(u"BattleGameMode/rectTitleResult"));
}

TEST_F(BattleTest, HostContinueComesThreeSecondsAfterTheLastLandingAndSendsOnce) {
    Open(3, /*host=*/true);
    BattleResult({"p2"}, {}); // one pending flight: lands 0.5 + 1.5 s after the result
    // Adds up to 4.8 s, just short of the landing at 2.0 s plus the wait of 3 s. The 0.8 s after
    // it pass the 5.0 s mark and leave time for the button to reach its place at y = -135.
    Advance(0.5 + 1.5 + 2.8);
    EXPECT_FALSE(Visible(u"BattleGameMode/rectContinueButton"));
    Advance(0.8);
    ASSERT_TRUE(Visible(u"BattleGameMode/rectContinueButton"));
    EXPECT_NEAR(Find(u"BattleGameMode/rectContinueButton")->AnchoredPosition().y, -135, 1);
    view->OnContinueButtonClick();
    // A double press must ask for the next question once.
    view->OnContinueButtonClick();
    EXPECT_EQ(socket.Of(EmitType::changeQuestion).size(), 1u);
}

TEST_F(BattleTest, GuestNeverGetsContinueAndARepeatedResultIsIgnored) {
    Open(3);
    BattleResult({"p2"}, {"p1"});
    Advance(3);
    const int copies = LiveCopies();
    // The same result again with the store unchanged; flying its votes a second time would raise
    // the number of copies. By the last check 8 s have passed since the first result, well beyond
    // the moment a host would get Continue.
    SocketHandlerManager::OnResultArrival.Invoke();
    Advance(5);
    EXPECT_EQ(LiveCopies(), copies);
    EXPECT_FALSE(Visible(u"BattleGameMode/rectContinueButton"));
}

// The wait runs from the hand-over and not from the result: the result is already 5 s old, yet the
// button is still missing 2.9 s after the change and is there at 3.7 s.
TEST_F(BattleTest, AHandOverOnTheResultBringsContinueThreeSecondsLater) {
    Open(3);
    BattleResult({"p2"}, {"p1"});
    Advance(5);
    ASSERT_FALSE(Visible(u"BattleGameMode/rectContinueButton"));
    Data().SetHostID(Self());
    SocketHandlerManager::OnHostChanged.Invoke();
    Advance(2.9);
    EXPECT_FALSE(Visible(u"BattleGameMode/rectContinueButton"));
    Advance(0.8);
    ASSERT_TRUE(Visible(u"BattleGameMode/rectContinueButton"));
    EXPECT_NEAR(Find(u"BattleGameMode/rectContinueButton")->AnchoredPosition().y, -135, 1);

    // Handed on again: this phone's Continue goes.
    Data().SetHostID("p1");
    SocketHandlerManager::OnHostChanged.Invoke();
    Advance(1);
    EXPECT_FALSE(Visible(u"BattleGameMode/rectContinueButton"));
    Data().SetHostID(Self()); // and back: a fresh wait, not the old one
    SocketHandlerManager::OnHostChanged.Invoke();
    Advance(2.9);
    EXPECT_FALSE(Visible(u"BattleGameMode/rectContinueButton"));
    Advance(0.8);
    EXPECT_TRUE(Visible(u"BattleGameMode/rectContinueButton"));
}

TEST_F(BattleTest, ReconnectionAnswersFlyAtTheResult) {
    Open(3);
    const Vector2 left = On(0);
    // The stored answer and the tally both hold the vote of p2 for p1. A single copy shows that it
    // flies once and not once for each source. The look at 0.6 s comes just after the 0.5 s that
    // flights wait after a result.
    app->GetGameManager().SetReconAnswerData(std::vector<SocketModels::AnswerObject>{
        {Vector2Data{float(left.x), float(left.y)}, "p1", "p2"}});
    BattleResult({"p2"}, {});
    Advance(0.6);
    EXPECT_EQ(LiveCopies(), 1);
    EXPECT_FALSE(Panel()->GetBattleVoterByID("p2")->ActiveSelf());
}

TEST_F(BattleTest, ResultDuringTheDrawStopsIt) {
    // One second in, the draw is far from opening the vote. The 7 s that follow would carry a draw
    // left running past 6.2 s, so the hidden panel and the still timer show that it was stopped.
    Open(3, false, 1.0);
    BattleResult({}, {});
    Advance(7);
    EXPECT_TRUE(view->ResultArrived());
    EXPECT_FALSE(Visible(u"BattleGameMode/voters"));
    EXPECT_FALSE(view->Timer()->IsCounting());
    EXPECT_FALSE(view->Candidate(0)->interactable);
}

} // namespace

namespace {

// The host can always move the room on: a tally without an entry for a candidate shows no
// shares, but Continue comes all the same.
TEST_F(BattleTest, MissingCandidateResultLeavesNoSharesButTheHostMovesOn) {
    Open(3, /*host=*/true);
    std::vector<SocketModels::Users> users(1);
    users[0].id = "p1";
    Data().SetResultData("", 0, users); // nothing for the right candidate
    SocketHandlerManager::OnResultArrival.Invoke();
    // No flight is owed, so 5 s cover the 3 s wait and the button's way in.
    Advance(5);
    EXPECT_TRUE(view->ResultArrived());
    EXPECT_FALSE(Visible(u"BattleGameMode/rectVoteOfPlayer1"));
    EXPECT_FALSE(Visible(u"BattleGameMode/rectVoteOfPlayer2"));
    EXPECT_FALSE(view->Timer()->IsCounting());
    ASSERT_TRUE(Visible(u"BattleGameMode/rectContinueButton"));
    view->OnContinueButtonClick();
    EXPECT_EQ(socket.Of(EmitType::changeQuestion).size(), 1u);
}

// A pair naming someone who is not in the room: no sentence with an empty name, no vote for
// the stranger, and the host still moves on when the tally knows nothing of them.
TEST_F(BattleTest, APairWithAPlayerNotInTheRoomCannotBeVotedForAndDoesNotStick) {
    Build();
    Room(3, /*host=*/true);
    Question(3, {"p1", "ghost"});
    app->GetViewManager().ShowBattleMode();
    view = Find(u"BattleGameMode")->GetComponent<BattleGameMode>();
    Advance(0.1);
    const QString subtitle = Text(u"BattleGameMode/rectSubTitle");
    // A missing name would show as a blank before or after the joining word. The check after this
    // one also rules out a sentence that names the known player and then breaks off.
    EXPECT_FALSE(subtitle.contains(QStringLiteral("and  ")) || subtitle.startsWith(QStringLiteral(" and"))) << subtitle.toStdString();
    EXPECT_FALSE(subtitle.contains(QStringLiteral("Player 1 and"))) << subtitle.toStdString();
    Advance(VOTING_OPEN);
    EXPECT_TRUE(view->Candidate(0)->interactable);
    EXPECT_FALSE(view->Candidate(1)->interactable);
    // A candidate closed to taps is not enough, since the click handler can be reached without it.
    // The handler itself has to refuse the unknown player and leave the own vote unspent.
    Panel()->OnRightPlayerClick(On(1)); // not even called directly
    EXPECT_TRUE(socket.Of(EmitType::answer).empty());
    EXPECT_TRUE(Panel()->CanVote()) << "the vote for the other candidate is still open";

    std::vector<SocketModels::Users> users(1);
    users[0].id = "p1";
    users[0].name = "Player 1";
    Data().SetResultData("", 0, users);
    SocketHandlerManager::OnResultArrival.Invoke();
    Advance(5);
    ASSERT_TRUE(Visible(u"BattleGameMode/rectContinueButton"));
}

TEST_F(BattleTest, AfterAReconnectionTheResultStopsEveryTweenWhereItStands) {
    Open(3, false, 4.5); // the candidates are on their way in
    const Vector2 before = view->Candidate(0)->GetElement()->AnchoredPosition();
    // Set before the result, because the path taken on its arrival depends on whether a
    // reconnection is marked.
    DataManager::reconnectionTime = std::chrono::system_clock::now();
    BattleResult({}, {});
    // Read without an Advance in between, so the stop has to happen inside the event itself. The
    // candidate then stays where it was at that moment and does not jump to the end of its way.
    EXPECT_EQ(app->GetEngine().TweenManager().ActiveCount(), 0);
    EXPECT_NEAR(view->Candidate(0)->GetElement()->AnchoredPosition().x, before.x, 1e-6);
}

} // namespace
