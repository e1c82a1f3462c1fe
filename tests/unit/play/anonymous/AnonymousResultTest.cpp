/*
 * Checks the anonymous result panel: its percentages, bars, height, ghost, scrolling and the
 * host's Continue. Percentages, layout and scroll cue are plain calculations and run from tables
 * of cases. The rest uses a live scene, where ShowResult seats a room, asks, delivers the counts
 * and steps time until the panel has opened. Times count from that opening: bars are set at 1 s,
 * their numbers stand by about 1.6 s, and a host's Continue comes at 4 s. ResultListTest builds
 * the scene again for several screen sizes.
 */
#include "AnonymousFixture.h"

#include "engine/components/Slider.h"
#include "engine/components/Text.h"
#include "play/anonymous/AnonymousResult.h"
#include "play/anonymous/AnonymousResultPlayerItem.h"
#include "play/anonymous/AnonymousShowGhostResult.h"
#include "play/anonymous/ScrollCue.h"
#include "engine/components/ScrollRect.h"

using engine::Element;

namespace {

class AnonymousResultTest : public AnonymousFixture {
protected:
    // A room, the question open, then the result; `settle` seconds after the panel opened.
    void ShowResult(const std::vector<int>& counts, bool host = false, double settle = 1.6) {
        // One count per player, so the number of counts is also the size of the room.
        scene->Seat(int(counts.size()));
        scene->MakeHost(host);
        scene->Ask(2, 6, "Who is the best cook?");
        Advance(1.0);
        scene->Result(counts);
        // The panel opens half a second after the result; the extra frame makes sure the call due
        // at that moment has run.
        Advance(0.5 + 1.0 / 60);
        // A failing ASSERT leaves just this helper, and the calling test goes on after it.
        ASSERT_TRUE(View()->IsResultPanelVisible());
        Advance(settle);
    }
    AnonymousResult* Result() { return View()->anonymousResult; }
    QString TextOf(int i) { return Result()->listVoteValue[size_t(i)]->GetText(); }
    engine::Slider* Bar(int i) { return Result()->listVoteSlider[size_t(i)]; }
};

TEST_F(AnonymousResultTest, PercentagesAreCutTowardZeroInSinglePrecision) {
    // The fraction is dropped: 3 of 7 is 42.86 and shows 42, 7 of 9 is 77.78 and shows 77. A total
    // of zero gives 0 instead of a division, and 5 of 3 stops at 100.
    struct Case { int count, total, expected; } cases[] = {
        {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {0, 3, 0}, {3, 7, 42}, {1, 0, 0}, {0, 0, 0}, {7, 9, 77},
        {5, 3, 100}, // more votes than cast: the server's mistake, shown as a share that can be
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnonymousResult::DisplayPercentage(c.count, c.total), c.expected) << c.count << "/" << c.total;
}

TEST_F(AnonymousResultTest, PanelHeightAndGhostPlaceFollowTheRows) {
    // Up to three rows share the smallest height of 830, and each further row adds 200, so 12 rows
    // give 830 + 9 * 200 = 2630. The ghost moves in uneven steps up to eight rows, then by 200 per
    // row: -2650.35 - 4 * 200 = -3450.35 for 12.
    struct Case { int rows; double height, ghostY; } cases[] = {
        {0, 830, -1666.35},  {1, 830, -1666.35},  {3, 830, -1666.35},  {4, 1030, -1879.35},
        {5, 1230, -2122.35}, {6, 1430, -2377.35}, {7, 1630, -2584.35}, {8, 1830, -2650.35},
        // Bigger rooms keep a row's 200 each so every row stays on the panel.
        {9, 2030, -2850.35}, {12, 2630, -3450.35},
    };
    for (const Case& c : cases) {
        const AnonymousResult::Layout layout = AnonymousResult::LayoutFor(c.rows);
        EXPECT_DOUBLE_EQ(layout.panelHeight, c.height) << c.rows;
        EXPECT_DOUBLE_EQ(layout.ghostBlockY, c.ghostY) << c.rows;
    }
}

TEST_F(AnonymousResultTest, ThreePlayersTwoOneNone) {
    scene->Seat(3);
    scene->Ask(2, 6, "Who is the best cook?");
    Advance(1.0);
    scene->Result({2, 1, 0});
    Advance(0.5 + 1.0 / 60 + 1.0 + 1.0 / 60); // the bars are set at 1 s
    // The largest share, 66.67, is the full length of all three bars, so they compare with the
    // leader and not with 100. It is worked out in float, hence the tolerance below.
    const double top = 2.0f / 3.0f * 100.0f;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Bar(i)->MaxValue(), top, 1e-4);
    // A player without votes still gets a stub of 0.3 of the full length, here about 20.
    EXPECT_NEAR(Bar(2)->Value(), 0.3 * top, 1e-4);
    Advance(0.6);
    EXPECT_EQ(TextOf(0), QStringLiteral("66%"));
    EXPECT_EQ(TextOf(1), QStringLiteral("33%"));
    EXPECT_EQ(TextOf(2), QStringLiteral("0%"));
    // The bar stops at the whole number shown, 66, slightly short of its maximum of 66.67.
    EXPECT_NEAR(Bar(0)->Value(), 66, 1e-6);
    EXPECT_NEAR(Bar(1)->Value(), 33, 1e-6);
    EXPECT_NEAR(Bar(2)->Value(), 0.3 * top, 1e-4) << "the stub stays";
    EXPECT_DOUBLE_EQ(Result()->GetElement()->Height(), 830);
    EXPECT_DOUBLE_EQ(Result()->rectGhostModuleParent->AnchoredPosition().y, -1666.35);
    EXPECT_EQ(Result()->_totalPlayers, 3);
}

TEST_F(AnonymousResultTest, EqualSharesAndNoVotes) {
    ShowResult({1, 1, 1, 1});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(TextOf(i), QStringLiteral("25%"));
        EXPECT_NEAR(Bar(i)->MaxValue(), 25, 1e-6);
        // With equal shares the largest is 25 as well, so all four bars are full at 25 / 25.
        EXPECT_NEAR(Bar(i)->NormalizedValue(), 1, 1e-6);
    }
    EXPECT_DOUBLE_EQ(Result()->GetElement()->Height(), 1030);
}

TEST_F(AnonymousResultTest, NoVotesAtAllLeaveEveryBarAtItsStub) {
    ShowResult({0, 0, 0});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TextOf(i), QStringLiteral("0%"));
        // With no votes the largest share is 0, which cannot serve as a bar's length. The maximum
        // becomes 1 and the stub 0.3.
        EXPECT_DOUBLE_EQ(Bar(i)->MaxValue(), 1);
        EXPECT_DOUBLE_EQ(Bar(i)->Value(), 0.3);
    }
}

TEST_F(AnonymousResultTest, RowsFollowTheResultOrderAndTheRoomSize) {
    scene->Seat(4);
    scene->Ask(1, 3, "Q");
    Advance(1);
    // The server's order, not the counts' and not the roster's.
    std::vector<SocketModels::Users> users(3);
    // The counts run 0, 2, 1 and the ids 2, 0, 1, so sorting by votes or by roster would change
    // the rows and be noticed.
    users[0].id = scene->Id(2), users[0].name = "C", users[0].voteCount = 0;
    users[1].id = scene->Id(0), users[1].name = "A", users[1].voteCount = 2;
    users[2].id = scene->Id(1), users[2].name = "B", users[2].voteCount = 1;
    scene->Data().SetResultData("", 3, users); // one entry short of the room
    // The data is stored first and announced second, because the screen reads the stored result
    // when the event arrives.
    SocketHandlerManager::OnResultArrival.Invoke();
    Advance(0.5 + 1.7);
    AnonymousResult* result = Result();
    EXPECT_EQ(result->listPlayers[0]->playerName, "C");
    EXPECT_EQ(result->listPlayers[1]->playerName, "A");
    EXPECT_EQ(TextOf(0), QStringLiteral("0%"));
    EXPECT_EQ(TextOf(1), QStringLiteral("66%"));
    EXPECT_TRUE(Active(result->listPlayers[2]->GetElement()));
    EXPECT_FALSE(Active(result->listPlayers[3]->GetElement())) << "no entry, no row";
}

TEST_F(AnonymousResultTest, OnlyTheHostGetsContinueAndItSendsChangeQuestionOnce) {
    // After 5 s a host would have had the button for about a second, so its absence here is not a
    // matter of timing.
    ShowResult({1, 0, 2}, /*host=*/false, 5);
    EXPECT_FALSE(Active(View()->ContinueButton()));

    // Emptied first on purpose: assigning directly would build the new scene while the old one
    // still exists, and two apps would be listening to the same static events.
    scene.reset();
    scene = std::make_unique<anontest::AnonymousScene>();
    scene->Build();
    ShowResult({1, 0, 2}, /*host=*/true, 0);
    Element* button = View()->ContinueButton();
    // 3.9 s and then 4.1 s lie on either side of the expected 4 s, which is 1 s until the bars
    // plus 3 s of waiting.
    Advance(3.9);
    EXPECT_FALSE(Active(button)) << "3 s after the bars (1 s in)";
    Advance(0.2);
    EXPECT_TRUE(Active(button));
    Advance(0.6);
    EXPECT_DOUBLE_EQ(button->AnchoredPosition().y, AnonymousResult::CONTINUE_Y);
    button->GetComponent<engine::Button>()->Press();
    // The second press comes straight after the first and must not send again, or a question would
    // be skipped.
    button->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(scene->socket.Count(EmitType::changeQuestion), 1);
    EXPECT_FALSE(scene->socket.sent.back().payload.has_value()) << "no payload";
}

TEST_F(AnonymousResultTest, AHandOverBringsContinueThreeSecondsLaterAndAnOldHostLosesIt) {
    ShowResult({1, 0, 2}, /*host=*/false, 5);
    Element* button = View()->ContinueButton();
    ASSERT_FALSE(Active(button));
    // MakeHost changes the stored host; the event is what tells the open panel about it.
    scene->MakeHost(true);
    SocketHandlerManager::OnHostChanged.Invoke();
    Advance(2.9);
    EXPECT_FALSE(Active(button)) << "the wait counts from the hand-over";
    Advance(0.2);
    ASSERT_TRUE(Active(button));
    button->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(scene->socket.Count(EmitType::changeQuestion), 1);

    // Handed on again before the press: the button goes, a late wait does not bring it back.
    scene.reset();
    scene = std::make_unique<anontest::AnonymousScene>();
    scene->Build();
    // At 1.2 s the bars are set and the wait for Continue is already running when the host is
    // taken away.
    ShowResult({1, 0, 2}, /*host=*/true, 1.2);
    button = View()->ContinueButton();
    scene->MakeHost(false);
    SocketHandlerManager::OnHostChanged.Invoke();
    Advance(5);
    EXPECT_FALSE(Active(button));
    EXPECT_EQ(scene->socket.Count(EmitType::changeQuestion), 0);
}

TEST_F(AnonymousResultTest, AHandOverBeforeTheBarsWaitsForThem) {
    ShowResult({1, 0, 2}, /*host=*/false, 0.2);
    scene->MakeHost(true);
    SocketHandlerManager::OnHostChanged.Invoke(); // the bars come at 1 s: not settled yet
    // This brings the time to 3.9 s. Counted from the hand-over at 0.2 s the button would be up by
    // now; it must count from the bars at 1 s and so comes at 4 s.
    Advance(0.8 + 2.9);
    EXPECT_FALSE(Active(View()->ContinueButton()));
    Advance(0.2);
    EXPECT_TRUE(Active(View()->ContinueButton()));
}

TEST_F(AnonymousResultTest, EightPlayersAndARoomOfTwelve) {
    ShowResult(std::vector<int>(8, 1));
    EXPECT_DOUBLE_EQ(Result()->GetElement()->Height(), 1830);
    EXPECT_DOUBLE_EQ(Result()->rectGhostModuleParent->AnchoredPosition().y, -2650.35);

    scene.reset();
    scene = std::make_unique<anontest::AnonymousScene>();
    scene->Build();
    ShowResult(std::vector<int>(12, 1));
    int rows = 0;
    for (AnonymousResultPlayerItem* row : Result()->listPlayers) rows += Active(row->GetElement()) ? 1 : 0;
    EXPECT_EQ(rows, 12);
    // One of twelve is 8.33 percent, cut to 8.
    EXPECT_EQ(TextOf(11), QStringLiteral("8%"));
}

TEST_F(AnonymousResultTest, QuestionBoxComesBackAndTheGhostRises) {
    ShowResult({1, 1, 0}, false, 0);
    AnonymousShowGhostResult* ghost = Result()->anonymousGhost;
    EXPECT_TRUE(Active(ghost->GetElement()));
    EXPECT_FALSE(Active(View()->rectQuestionBox)) << "hidden until 1 s";
    // By 0.75 s the ghost has risen to y = 0 and its left hand is straight; the question box
    // follows later, at 1 s.
    Advance(0.75);
    EXPECT_DOUBLE_EQ(ghost->rectGhostParent->AnchoredPosition().y, 0);
    EXPECT_DOUBLE_EQ(ghost->rectHandLeft->RotationZ(), 0);
    Advance(0.3);
    EXPECT_TRUE(Active(View()->rectQuestionBox));
    Advance(0.6);
    EXPECT_DOUBLE_EQ(View()->rectQuestionBox->AnchoredPosition().y, AnonymousResult::BOX_Y);
}

} // namespace

namespace {

TEST_F(AnonymousResultTest, ABigRoomsRowsScrollUnderTheQuestion) {
    ShowResult(std::vector<int>(12, 1), false, 1.0);
    // The panel's parent is the scrolled content, so its position shows how far the list has
    // moved.
    Element* content = Result()->GetElement()->Parent();
    const double before = content->AnchoredPosition().y;
    engine::Engine& eng = scene->Engine();
    const QPointF from = eng.ScreenPointOf(Result()->listPlayers[6]->GetElement());
    // Screen y grows downward, so subtracting 800 drags up, while the content's own y grows upward
    // and has to increase.
    eng.Input().Drag(from, from - QPointF(0, 800));
    Advance(0.5);
    EXPECT_GT(content->AnchoredPosition().y, before + 300) << "dragging up brings the lower rows in";
}

TEST_F(AnonymousResultTest, AResultAfterReconnectionStopsEveryRunningAnimation) {
    scene->Seat(3);
    scene->Ask(1, 3, "Q");
    Advance(1.0);
    scene->PressPill(0);
    // Stops in the middle of the press animation, so there is a running tween for the result to
    // stop.
    Advance(0.2);
    Element* pressed = View()->playerVoteSystem->listPlayerProfileContainer[0];
    ASSERT_TRUE(scene->Engine().TweenManager().IsTweening(pressed));
    DataManager::reconnectionTime = std::chrono::system_clock::now();
    scene->Result({1, 0, 0});
    // Checked without moving time on: the tween must be stopped while the result is being handled,
    // not by running out.
    EXPECT_FALSE(scene->Engine().TweenManager().IsTweening(pressed));
    Advance(0.6);
    EXPECT_TRUE(View()->IsResultPanelVisible());
}

} // namespace

// ---- A full room's list: clear of the host's Continue, and it says when it goes on -----------

namespace {

TEST(ScrollCueTest, ShowsTheBarForTallContentAndTheFadeWhileRowsLieBelow) {
    struct Case {
        const char* what;
        double view, content, position;
        bool bar, fade;
        // The share is the thumb's length as a part of the track, the offset its distance from the
        // top in the same measure.
        double share, offset;
    };
    // Position 1 is the top and 0 the bottom. The share is view / content, at least 0.12, so 1000
    // / 100000 = 0.01 becomes 0.12. The offset is (1 - position) * (1 - share): halfway, 0.5 * 0.5
    // = 0.25. Pulling past the end counts as the end, and an overhang of half a unit still counts
    // as fitting.
    const Case cases[] = {
        {"content fits", 2000, 1800, 1, false, false, 1, 0},
        {"content just fits", 2000, 2000.5, 1, false, false, 1, 0},
        {"at the top of a taller list", 2000, 4000, 1, true, true, 0.5, 0},
        {"halfway", 2000, 4000, 0.5, true, true, 0.5, 0.25},
        {"at the bottom", 2000, 4000, 0, true, false, 0.5, 0.5},
        {"pulled past the bottom", 2000, 4000, -0.2, true, false, 0.5, 0.5},
        {"a very long list keeps a thumb to see", 1000, 100000, 1, true, true, 0.12, 0},
        {"no viewport", 0, 4000, 1, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScrollCue::Look look = ScrollCue::Compute(c.view, c.content, c.position);
        EXPECT_EQ(look.bar, c.bar);
        EXPECT_EQ(look.fade, c.fade);
        EXPECT_NEAR(look.thumbShare, c.share, 1e-9);
        EXPECT_NEAR(look.thumbOffset, c.offset, 1e-9);
    }
}

class ResultListTest : public AnonymousResultTest {
protected:
    // Screen size and insets are given to Build, so each size needs a new scene, and ShowResult
    // has to be called again afterwards.
    void Rebuild(int w, int h, QMarginsF safe) {
        scene.reset();
        scene = std::make_unique<anontest::AnonymousScene>();
        CommandLineOptions options;
        options.screenWidth = w;
        options.screenHeight = h;
        options.safeArea = safe;
        scene->Build(options);
    }
    engine::Rect Screen(Element* e) { return e->WorldRect(); }
};

TEST_F(ResultListTest, RowsNeverLieUnderTheHostsContinueAndACueShowsWhileRowsLieBelow) {
    struct Size {
        const char* name;
        int w, h;
        QMarginsF safe;
    };
    // The short screen also loses 96 at the top and 64 at the bottom to its insets.
    const Size sizes[] = {{"tall", 1284, 2778, {}}, {"short", 1080, 1920, QMarginsF(0, 96, 0, 64)}};
    for (const Size& size : sizes)
        for (int rows : {4, 8, 9, 12})
            for (bool host : {true, false}) {
                SCOPED_TRACE(std::string(size.name) + " " + std::to_string(rows) + " rows" + (host ? " host" : ""));
                Rebuild(size.w, size.h, size.safe);
                // 5 s is past the 4 s at which a host's Continue appears, so the button is in
                // place when the list is measured.
                ShowResult(std::vector<int>(size_t(rows), 1), host, 5.0);
                // The panel sits in the content and the content in the viewport, hence two parents
                // up.
                Element* viewport = View()->anonymousResult->GetElement()->Parent()->Parent();
                Element* content = View()->anonymousResult->GetElement()->Parent();
                ScrollCue* cue = View()->ResultCue();
                // Worked out from the real heights, since whether four or eight rows fit depends
                // on the screen and on the room Continue takes.
                const bool overflows = content->Height() > viewport->Height() + 1;
                EXPECT_EQ(Active(cue->Bar()), overflows);
                EXPECT_EQ(Active(cue->Fade()), overflows) << "at rest the rows below are hidden";
                if (rows >= 9) { EXPECT_TRUE(overflows) << "a room of 9 or more does not fit"; }
                if (host) {
                    ASSERT_TRUE(Active(View()->ContinueButton()));
                    // World y is up: the list's bottom edge lies above the button's top.
                    EXPECT_GE(Screen(viewport).YMin(), Screen(View()->ContinueButton()).YMax());
                }

                // Scrolled to the end: the last row and the ghost show whole, and the fade goes.
                auto* scroll = viewport->GetComponent<engine::ScrollRect>();
                // 0 is the bottom of the list. The short step after it lets the cue follow the new
                // position before the fade is checked.
                scroll->SetVerticalNormalizedPosition(0);
                Advance(0.1);
                const engine::Rect view = Screen(viewport);
                // Both must lie inside the viewport from edge to edge; a content height too small
                // for its rows would cut one of them off.
                for (Element* e : {Result()->listPlayers[size_t(rows - 1)]->GetElement(), Result()->rectGhostModuleParent}) {
                    const engine::Rect r = Screen(e);
                    EXPECT_GE(r.YMin(), view.YMin() - 1e-6) << qPrintable(e->Name());
                    EXPECT_LE(r.YMax(), view.YMax() + 1e-6) << qPrintable(e->Name());
                }
                EXPECT_FALSE(Active(cue->Fade()));
            }
}

} // namespace
