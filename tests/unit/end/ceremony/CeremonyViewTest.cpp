/*
 * Checks the podium shown after a game: its texts, its timed entry, sharing a screenshot and the
 * way back to player entry, and then the width of the podium and game-over screens. A test builds
 * the app, puts awards and players into the DataManager and only then shows the view, because
 * showing it reads the names and closes the connection, which empties the roster. Time moves only
 * through Advance, so the animation checks rest on the sum of the steps so far. Tests that loop
 * over cases drop or rebuild the app for each round.
 */
#include "EndFixture.h"

#include "engine/design/Theme.h"
#include "platform/IShare.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"

#include <QFileInfo>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Element;
using engine::Vector2;

class CeremonyViewTest : public EndFixture {
protected:
    // The order matters: the data has to be in place before the view is shown, since the view
    // fills its places at that moment.
    void ShowCeremony() {
        Build();
        PutFinishedGame();
        Views().ShowCeremonyView();
    }
    Vector2 At(const char* path) { return Find(path)->AnchoredPosition(); }
    bool Active(const char* path) { return Find(path)->ActiveSelf(); }
    // Allows 1e-6 on each axis for positions that come out of interpolation. Checks on a final
    // resting value use EXPECT_EQ instead and need the exact number.
    static void ExpectAt(Vector2 actual, Vector2 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-6);
        EXPECT_NEAR(actual.y, expected.y, 1e-6);
    }
};

// ---- Percentages and texts ------------------------------------------------------------------

TEST(CeremonyVotePercentage, CutTowardZeroAndZeroOfZeroIsZero) {
    struct Case { int userVotes, totalVotes, shown; };
    // 2 of 3 is 66.67 and must show 66, where rounding would give 67. The last case has votes but
    // a total of 0, so it is the total that has to be checked before dividing.
    const Case cases[] = {{2, 3, 66}, {1, 3, 33}, {0, 0, 0}, {3, 3, 100}, {1, 7, 14}, {0, 5, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        SocketModels::CeremonyDataObject award;
        award.userVotes = c.userVotes;
        award.totalVotes = c.totalVotes;
        EXPECT_EQ(CeremonyView::VotePercentage(award), c.shown) << c.userVotes << " of " << c.totalVotes;
    }
}

// The fallback goes from the player's language to English to whatever text exists. A text of
// blanks counts as missing, which is why the fourth case shows the English one, and with no text
// at all the message names the language that was asked for.
TEST(CeremonyQuestionText, PlayersLanguageThenEnglishThenAnyText) {
    struct Case { std::vector<std::pair<std::string, std::string>> que; std::string language, shown; };
    const Case cases[] = {
        {{{"en", "Who?"}, {"de", "Wer?"}}, "de", "Wer?"},
        {{{"fi", "Kuka?"}, {"en", "Who?"}}, "de", "Who?"},
        {{{"fi", "Kuka?"}}, "de", "Kuka?"},
        {{{"de", "   "}, {"en", "Who?"}}, "de", "Who?"},
        {{}, "de", "Question not available for language: de"},
    };
    for (const Case& c : cases) {
        SocketModels::CeremonyDataObject award;
        for (const auto& [code, text] : c.que) award.que.Set(code, text);
        EXPECT_EQ(CeremonyView::QuestionText(award, c.language), c.shown);
    }
}

// Names are looked up in the roster by the award's user id, while questions and percentages come
// from the award itself. A wrong pairing of the two would put p2's question beside another
// player's name.
TEST_F(CeremonyViewTest, FillsThePlacesFromTheStandingsAndTheRoster) {
    ShowCeremony();
    EXPECT_EQ(TextAt("CeremonyView/rectWinnerParent/txtWinnerName"), QStringLiteral("Alex"));
    EXPECT_EQ(TextAt("CeremonyView/rectWinnerParent/txtWinnerQuestion"), QStringLiteral("Who sings in the shower?"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp1/txtQuestionRunnerUp1"), QStringLiteral("Who is always late?"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp1/txtPercentageVotesRunnerUp1"), QStringLiteral("66%"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp2/txtQuestionRunnerUp2"), QStringLiteral("Who tells the best stories?"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp2/txtPercentageVotesRunnerUp2"), QStringLiteral("33%"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp1/txtNameRunnerUp1"), QStringLiteral("Bea"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp2/txtNameRunnerUp2"), QStringLiteral("Chris"));
    // The mentions' pictures know their players and ignore taps.
    EXPECT_EQ(Ceremony()->runnerUp1->playerID, "p2");
    EXPECT_EQ(Ceremony()->runnerUp2->playerID, "p3");
    EXPECT_FALSE(Ceremony()->runnerUp1->interactable);
}

TEST_F(CeremonyViewTest, ShownAgainAfterTheConnectionClosedKeepsTheNames) {
    ShowCeremony();
    // The point of the test depends on this: with the roster already empty, the second showing
    // cannot look the names up again and has to use what the view kept from the first.
    ASSERT_EQ(app->GetDataManager().GetPlayerCount(), 0);
    Views().ShowCeremonyView(); // the current view: hidden and shown again
    EXPECT_EQ(TextAt("CeremonyView/rectWinnerParent/txtWinnerName"), QStringLiteral("Alex"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp1/txtNameRunnerUp1"), QStringLiteral("Bea"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp2/txtPercentageVotesRunnerUp2"), QStringLiteral("33%"));
}

TEST_F(CeremonyViewTest, TheLaterOfTwoAwardsForOnePlaceIsShown) {
    Build();
    PutFinishedGame();
    auto awards = app->GetDataManager().GetCeremonyData();
    // The finished game already holds an award for position 2, so this adds a rival for the same
    // place. Its 1 vote of 4 gives 25%, against 66% for the earlier one, so the texts tell which
    // of them won.
    awards.push_back(Award("p3", 2, 1, 4, "Who laughs the loudest?"));
    app->GetDataManager().SetCeremonyData(awards);
    Views().ShowCeremonyView();
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp1/txtQuestionRunnerUp1"), QStringLiteral("Who laughs the loudest?"));
    EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp1/txtPercentageVotesRunnerUp1"), QStringLiteral("25%"));
    ASSERT_TRUE(Ceremony()->RunnerUp1Data());
    EXPECT_EQ(Ceremony()->RunnerUp1Data()->userId, "p3");
}

// Fewer than three awards (a short game, a small room): the missing places are not shown and
// nothing is made up for real players.
TEST_F(CeremonyViewTest, MissingPlacesAreLeftOutWithNothingMadeUp) {
    struct Case {
        int awards;
        bool mentions, second, third;
    };
    // The heading for the mentions depends on the second place, not on there being a winner: one
    // award shows neither heading nor cards, two show the heading and one card.
    for (const Case c : {Case{0, false, false, false}, Case{1, false, false, false}, Case{2, true, true, false}}) {
        SCOPED_TRACE(c.awards);
        Build();
        DataManager& data = app->GetDataManager();
        data.AddPlayer("p1", "Alex", "");
        data.AddPlayer("p2", "Bea", "");
        std::vector<SocketModels::CeremonyDataObject> awards;
        if (c.awards > 0) awards.push_back(Award("p1", 1, 3, 4, "Who sings in the shower?"));
        if (c.awards > 1) awards.push_back(Award("p2", 2, 1, 4, "Who is always late?"));
        data.SetCeremonyData(awards);
        Views().ShowCeremonyView();
        // The entry is over by 2.6 s, so a part still inactive after 4 s was left out and is not
        // merely waiting for its turn.
        Advance(4);
        EXPECT_EQ(TextAt("CeremonyView/rectWinnerParent/txtWinnerName"), c.awards > 0 ? QStringLiteral("Alex") : QString());
        EXPECT_EQ(Active("CeremonyView/rectHonorableMentionsTitle"), c.mentions);
        EXPECT_EQ(Active("CeremonyView/rectRunnerUp1"), c.second);
        EXPECT_EQ(Active("CeremonyView/rectRunnerUp2"), c.third);
        if (c.second) { EXPECT_EQ(TextAt("CeremonyView/rectRunnerUp1/txtPercentageVotesRunnerUp1"), QStringLiteral("25%")); }
        for (const char* path : {"CeremonyView/rectWinnerParent/txtWinnerName", "CeremonyView/rectWinnerParent/txtWinnerQuestion",
                                 "CeremonyView/rectRunnerUp1/txtQuestionRunnerUp1", "CeremonyView/rectRunnerUp2/txtQuestionRunnerUp2",
                                 "CeremonyView/rectRunnerUp2/txtPercentageVotesRunnerUp2"})
            EXPECT_FALSE(TextAt(path).contains(QStringLiteral("Mock"))) << path;
        if (!c.third) { EXPECT_TRUE(TextAt("CeremonyView/rectRunnerUp2/txtPercentageVotesRunnerUp2").isEmpty()); }
        // The way on is always there.
        EXPECT_TRUE(Active("CeremonyView/rectRestart"));
        // The next round calls Build again and must not meet the roster, awards or view of this
        // one.
        app.reset();
    }
}

// In the entry each part waits for the one before it. With the third card left out, the chain
// still has to go on to the restart and share buttons, which the last checks confirm.
TEST_F(CeremonyViewTest, AGameOfTwoShowsNoCardForTheEmptyThirdPlace) {
    Build();
    DataManager& data = app->GetDataManager();
    data.AddPlayer("p1", "Alex", "");
    data.AddPlayer("p2", "Bea", "");
    data.SetCeremonyData({Award("p1", 1, 1, 2, "Who sings in the shower?"), Award("p2", 2, 1, 2, "Who is always late?")});
    Views().ShowCeremonyView();
    Advance(4.0);
    EXPECT_TRUE(Find("CeremonyView/rectRunnerUp1")->ActiveSelf());
    EXPECT_TRUE(Find("CeremonyView/rectHonorableMentionsTitle")->ActiveSelf());
    EXPECT_FALSE(Find("CeremonyView/rectRunnerUp2")->ActiveSelf());
    // The rest of the entry still arrives on time.
    EXPECT_TRUE(Find("CeremonyView/rectRestart")->ActiveSelf());
    EXPECT_TRUE(Find("CeremonyView/rectInstagram")->ActiveSelf());
}

TEST_F(CeremonyViewTest, ShowingFinishesTheGameAndClosesTheConnection) {
    Build();
    PutFinishedGame();
    // Starts from a running game, so that finding Finish afterwards proves that showing the view
    // made the change.
    app->GetGameManager().SetGameState(GameState::Game);
    Views().ShowCeremonyView();
    EXPECT_EQ(app->GetGameManager().GetGameState(), GameState::Finish);
    // Closing the connection empties the roster, after the names were read.
    EXPECT_EQ(app->GetDataManager().GetPlayerCount(), 0);
    EXPECT_EQ(TextAt("CeremonyView/rectWinnerParent/txtWinnerName"), QStringLiteral("Alex"));
}

// ---- Entry animation ------------------------------------------------------------------------

TEST_F(CeremonyViewTest, EntryBringsEachPartInOnceTheOneBeforeHasArrived) {
    ShowCeremony();
    // One frame at 60 per second: the winner is already switched on but still below its resting
    // height, on its way up.
    Advance(1.0 / 60);
    EXPECT_TRUE(Active("CeremonyView/rectWinnerParent"));
    for (const char* hidden : {"CeremonyView/rectHonorableMentionsTitle", "CeremonyView/rectRunnerUp1",
                               "CeremonyView/rectRunnerUp2", "CeremonyView/rectRestart", "CeremonyView/rectSnapchat",
                               "CeremonyView/rectInstagram"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    EXPECT_LT(At("CeremonyView/rectWinnerParent").y, CeremonyView::WINNER_Y);

    // Takes off the frame already played, so the clock stands at 0.45 s and the times noted below
    // are counted from the showing. The checks come in pairs around each arrival, here 0.45 s and
    // 0.55 s, so a change to a duration or delay in the entry usually means moving these steps
    // too.
    Advance(0.45 - 1.0 / 60); // 0.45 s
    EXPECT_FALSE(Active("CeremonyView/rectHonorableMentionsTitle"));
    Advance(0.1); // 0.55 s: the winner arrived, the stars are out
    EXPECT_TRUE(Active("CeremonyView/rectHonorableMentionsTitle"));
    // Compared exactly, so the animation has to finish by setting the target itself and not a
    // value close to it.
    EXPECT_EQ(At("CeremonyView/rectWinnerParent").y, CeremonyView::WINNER_Y);
    EXPECT_FALSE(Active("CeremonyView/rectRunnerUp1"));

    Advance(0.65); // 1.2 s
    EXPECT_FALSE(Active("CeremonyView/rectRunnerUp1"));
    // The second place may appear only once the last of the three stars has landed, which falls
    // between 1.2 s and 1.3 s.
    Advance(0.1); // 1.3 s: the right star arrived
    ExpectAt(Ceremony()->rectStarLeft->AnchoredPosition(), CeremonyView::STAR_LEFT_TO);
    ExpectAt(Ceremony()->rectStarMiddle->AnchoredPosition(), CeremonyView::STAR_MIDDLE_TO);
    ExpectAt(Ceremony()->rectStarRight->AnchoredPosition(), CeremonyView::STAR_RIGHT_TO);
    EXPECT_TRUE(Active("CeremonyView/rectRunnerUp1"));
    EXPECT_FALSE(Active("CeremonyView/rectRunnerUp2"));

    Advance(0.4); // 1.7 s
    EXPECT_FALSE(Active("CeremonyView/rectRestart"));
    // The third card, the restart button and both share buttons have been switched on together by
    // now, but their final positions are not checked until 2.6 s.
    Advance(0.1); // 1.8 s: position 2 arrived, the last row is on its way
    EXPECT_EQ(At("CeremonyView/rectRunnerUp1").y, CeremonyView::RUNNER_UP_1_Y);
    for (const char* shown : {"CeremonyView/rectRunnerUp2", "CeremonyView/rectRestart", "CeremonyView/rectSnapchat",
                              "CeremonyView/rectInstagram"})
        EXPECT_TRUE(Active(shown)) << shown;

    Advance(0.8); // 2.6 s: everything in place
    EXPECT_EQ(At("CeremonyView/rectRunnerUp2").y, CeremonyView::RUNNER_UP_2_Y);
    EXPECT_EQ(At("CeremonyView/rectRestart").y, CeremonyView::RESTART_Y);
    EXPECT_EQ(At("CeremonyView/rectSnapchat").x, CeremonyView::SNAPCHAT_X);
    EXPECT_EQ(At("CeremonyView/rectInstagram").x, CeremonyView::INSTAGRAM_X);
}

TEST_F(CeremonyViewTest, TrumpetsSwayAfterTheEntryAndRestWhenShownAgain) {
    ShowCeremony();
    CeremonyView* view = Ceremony();
    // The offset is the farthest a trumpet may sway from its rest. It points outwards, to negative
    // x on the left and positive x on the right, and the bottom pair moves sideways only.
    struct Spot { Element* rect; Vector2 rest, offset; };
    const std::vector<Spot> trumpets = {
        {view->rectTLT, view->posOriTLT, {-30, 30}}, {view->rectTLM, view->posOriTLM, {-30, 30}},
        {view->rectTLB, view->posOriTLB, {-30, 0}},  {view->rectTRT, view->posOriTRT, {30, 30}},
        {view->rectTRM, view->posOriTRM, {30, 30}},  {view->rectTRB, view->posOriTRB, {30, 0}}};

    // The sway starts 0.01 s after the Instagram button arrives (2.25 s), each trumpet after
    // its own delay of at least 0.25 s.
    Advance(2.45);
    // The earliest sway comes after about 2.25 + 0.25 = 2.5 s, so at 2.45 s every trumpet still
    // has to be at rest.
    for (const Spot& t : trumpets) ExpectAt(t.rect->AnchoredPosition(), t.rest);

    // Between the rest position and rest + offset, and each has left its rest.
    Advance(1.2);
    for (const Spot& t : trumpets) {
        const Vector2 p = t.rect->AnchoredPosition();
        const Vector2 d = p - t.rest;
        // Projects the displacement onto the offset, giving 0 at rest and 1 at the far end. With
        // offset (-30, 30) and displacement (-15, 15) it is (450 + 450) / 1800 = 0.5. The offsets
        // in the list are never zero, so the division is defined.
        const double along = (d.x * t.offset.x + d.y * t.offset.y) / (t.offset.x * t.offset.x + t.offset.y * t.offset.y);
        EXPECT_GT(along, 0.0) << t.rect->Name().toStdString();
        EXPECT_LE(along, 1.0 + 1e-9) << t.rect->Name().toStdString();
        // The projection alone would miss a drift to the side. Rebuilding the displacement from it
        // shows that the trumpet is on the straight line between its two ends.
        EXPECT_NEAR(d.x, along * t.offset.x, 1e-6);
        EXPECT_NEAR(d.y, along * t.offset.y, 1e-6);
    }

    // Hidden and shown again: the trumpets are back at rest and the stars where they began.
    const Vector2 starStart = view->posStarLeftOriginal;
    // Switching to another view hides the ceremony, which must put the stars back where they
    // began.
    Views().ShowGameOverView();
    ExpectAt(view->rectStarLeft->AnchoredPosition(), starStart);
    Views().ShowCeremonyView();
    for (const Spot& t : trumpets) ExpectAt(t.rect->AnchoredPosition(), t.rest);
    // The stored start must not be read again from a star that has already moved, or the next
    // entry would begin at the end position.
    ExpectAt(view->posStarLeftOriginal, starStart);
    // A sway left running from the first showing would have moved the trumpets by now, although
    // the new entry has not reached its own.
    Advance(2.45);
    for (const Spot& t : trumpets) ExpectAt(t.rect->AnchoredPosition(), t.rest);
}

TEST_F(CeremonyViewTest, HiddenMidEntryStartsNothingLater) {
    ShowCeremony();
    // At 0.3 s the winner is still arriving, so the later steps of the entry are all outstanding
    // when the view is hidden. The 3 s that follow would be enough for the whole entry to play
    // out.
    Advance(0.3);
    Views().ShowGameOverView();
    Advance(3.0);
    EXPECT_FALSE(Active("CeremonyView/rectHonorableMentionsTitle"));
    EXPECT_FALSE(Active("CeremonyView/rectRunnerUp1"));
    ExpectAt(Ceremony()->rectTLT->AnchoredPosition(), Ceremony()->posOriTLT);
}

// ---- Sharing --------------------------------------------------------------------------------

struct ShareCase {
    // Path of the share button to press.
    const char* button;
    // Android package that the fake reports as installed and that a direct share has to name as
    // its target.
    std::string packageId;
    // Text the popup must show, letter for letter, when that package is not installed.
    std::string missingText;
};
const ShareCase SHARE_CASES[] = {
    {"CeremonyView/rectSnapchat", "com.snapchat.android", "CannotShareSnapchat"},
    {"CeremonyView/rectInstagram", "com.instagram.android", "CannotShareInstagram"},
};

TEST_F(CeremonyViewTest, AnInstalledAppGetsTheScreenshotDirectly) {
    for (const ShareCase& c : SHARE_CASES) {
        fake.share.installed = {c.packageId};
        fake.share.requests.clear();
        ShowCeremony();
        // Waits until the entry is over, so the button is switched on and in its place when
        // pressed.
        Advance(3.0);
        Press(Find(c.button));
        // The outcome of the press is checked one frame later, both here and in the test for a
        // missing app.
        Advance(1.0 / 60);
        // An ASSERT, because the next line reads the first request and the list must not be empty.
        ASSERT_EQ(fake.share.requests.size(), 1u) << c.button;
        const platform::ShareRequest& r = fake.share.requests[0];
        EXPECT_EQ(r.targetPackage, c.packageId);
        ASSERT_EQ(r.files.size(), 1u);
        EXPECT_EQ(r.files[0], ScreenshotPath());
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ScreenshotPath())));
        EXPECT_FALSE(app->GetCommonView().IsInfoPopupVisible());
        app.reset();
    }
}

TEST_F(CeremonyViewTest, AMissingAppOffersTheGeneralShare) {
    for (const ShareCase& c : SHARE_CASES) {
        fake.share.installed.clear();
        fake.share.requests.clear();
        ShowCeremony();
        Advance(3.0);
        Press(Find(c.button));
        Advance(1.0 / 60);
        // Nothing may be shared until the player has agreed to the general share in the popup.
        EXPECT_TRUE(fake.share.requests.empty()) << c.button;
        CommonView& common = app->GetCommonView();
        ASSERT_TRUE(common.IsInfoPopupVisible());
        EXPECT_EQ(common.GetParts().txtInformation->GetComponent<engine::Text>()->GetText().toStdString(), c.missingText);
        EXPECT_EQ(common.GetParts().txtBtn1->GetComponent<engine::Text>()->GetText(), QStringLiteral("GENERAL SHARE"));
        EXPECT_FALSE(common.GetParts().btnInfoNegative->ActiveInHierarchy());

        // No frame is advanced after this press: the request has to go out at once, and the popup
        // has to close with it.
        Press(common.GetParts().btnInfoPositive);
        ASSERT_EQ(fake.share.requests.size(), 1u);
        // An empty package means that no app is named as the target, which sets this request apart
        // from the direct one.
        EXPECT_EQ(fake.share.requests[0].targetPackage, "");
        EXPECT_EQ(fake.share.requests[0].files, std::vector<std::string>{ScreenshotPath()});
        EXPECT_FALSE(common.IsInfoPopupVisible());
        app.reset();
    }
}

TEST_F(CeremonyViewTest, SharingTwiceOverwritesTheOneScreenshot) {
    fake.share.installed = {"com.snapchat.android"};
    ShowCeremony();
    Advance(3.0);
    Press(Find("CeremonyView/rectSnapchat"));
    Advance(1.0 / 60);
    // Removing the file proves two things: the first press had written it, and the file found
    // after the second press is a new one.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(ScreenshotPath())));
    Press(Find("CeremonyView/rectSnapchat"));
    Advance(1.0 / 60);
    ASSERT_EQ(fake.share.requests.size(), 2u);
    EXPECT_EQ(fake.share.requests[0].files, fake.share.requests[1].files);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ScreenshotPath())));
    // The path is the same both times and the cache folder ends with a single file, so repeated
    // sharing does not pile up pictures.
    EXPECT_EQ(QDir(QString::fromStdString(fake.device.cachePath)).entryList(QDir::Files).size(), 1);
}

TEST_F(CeremonyViewTest, TheScreenshotIsAnRgbPictureOfTheScreen) {
    fake.share.installed = {"com.snapchat.android"};
    ShowCeremony();
    Advance(3.0);
    Press(Find("CeremonyView/rectSnapchat"));
    Advance(1.0 / 60);
    // Loads the saved file back; QImage is null when the file is missing or cannot be decoded, so
    // that is ruled out before its size is read.
    const QImage shot(QString::fromStdString(ScreenshotPath()));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), engine::Screen::Width());
    EXPECT_EQ(shot.height(), engine::Screen::Height());
    EXPECT_FALSE(shot.hasAlphaChannel());
}

// ---- Play again -----------------------------------------------------------------------------

TEST_F(CeremonyViewTest, PlayAgainAsksForTheReviewThenOpensPlayerEntry) {
    ShowCeremony();
    Advance(3.0);
    QString viewWhenReviewAsked;
    EndServices services;
    // Notes which view is current at the moment of the call. Reading it after the press would give
    // EnterPlayerView and say nothing about the order.
    services.requestReview = [&] { viewWhenReviewAsked = Views().CurrentViewName(); };
    Ceremony()->SetServices(services);
    Press(Find("CeremonyView/rectRestart"));
    EXPECT_EQ(viewWhenReviewAsked, QStringLiteral("CeremonyView"));
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("EnterPlayerView"));
}

TEST_F(CeremonyViewTest, PlayAgainReachesTheStoreReview) {
    ShowCeremony();
    Advance(3.0);
    Press(Find("CeremonyView/rectRestart"));
    // Here the services are left as the app set them up, so the press has to get through to the
    // platform's review, and exactly once.
    EXPECT_EQ(fake.review.flowRequests, 1);
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("EnterPlayerView"));
}

} // namespace

namespace {

// The podium and the game-over screen span the screen as the other screens do: its width less
// the margins and the side safe insets, on every phone.
class EndScreensWidth : public EndFixture {};

TEST_F(EndScreensWidth, CardsAndButtonsSpanTheScreenLessMarginsAndSafeInsets) {
    struct Size {
        const char* name;
        int w, h;
        // QMarginsF takes left, top, right, bottom. The third size has unequal sides, 48 and 32:
        // swapping them would leave the width as it is, and only the check on the left edge would
        // notice.
        QMarginsF safe;
    };
    const Size sizes[] = {{"tall", 1284, 2778, {}},
                          {"short", 1080, 1920, QMarginsF(0, 96, 0, 64)},
                          {"short with side insets", 1080, 1920, QMarginsF(48, 96, 32, 64)}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        // GoogleTest runs SetUp before the body and TearDown after it, so calling them in this
        // order gives each size a fresh fixture and still leaves the calls paired at the end.
        TearDown();
        SetUp();
        Build(size.w, size.h, size.safe);
        PutFinishedGame();
        engine::Engine& engine = app->GetEngine();
        // Read back in canvas units, the units of the widths and edges it is combined with.
        const QMarginsF safe = engine.SafeInsetsInCanvas();
        const double canvas = engine.CanvasSize().x;
        const double expected = canvas - 2 * design::margin - safe.left() - safe.right();
        // The canvas is centred on 0, so its left edge is at minus half its width. With a canvas
        // of 1000, a margin of 40 and insets of 20 and 10, say, the edge is -440 and the width
        // 890.
        const double leftEdge = -canvas / 2 + design::margin + safe.left();

        Views().ShowCeremonyView();
        Advance(4.0);
        for (const char* path : {"CeremonyView/rectRunnerUp1", "CeremonyView/rectRunnerUp2", "CeremonyView/txtWinnerName"}) {
            const engine::Rect r = Find(path)->WorldRect();
            EXPECT_NEAR(r.width, expected, 0.5) << path;
            EXPECT_NEAR(r.x, leftEdge, 0.5) << path;
        }
        // The share stays on its card, at its right end.
        const engine::Rect card = Find("CeremonyView/rectRunnerUp1")->WorldRect();
        const engine::Rect share = Find("CeremonyView/txtPercentageVotesRunnerUp1")->WorldRect();
        EXPECT_LE(share.XMax(), card.XMax());
        // Staying inside the card is not enough, since a share at the left end would pass too; it
        // also has to begin in the right half.
        EXPECT_GT(share.x, card.x + card.width / 2);

        Views().ShowGameOverView();
        Advance(2.0);
        for (const char* path : {"GameOverView/btnTryAgain", "GameOverView/btnShare"}) {
            const engine::Rect r = Find(path)->WorldRect();
            EXPECT_NEAR(r.width, expected, 0.5) << path;
        }
    }
}

} // namespace
