/*
 * Checks three widgets of the entry screens on a bare engine with a fake network: a name pill, a
 * round-trip of clicks through a picture button, and a grid that spreads its items over up to
 * three rows. Each test creates its widget under Root(), changes it through its public calls and
 * fields, and reads back text, positions, sizes or the number of requests sent. Layout must be
 * updated before world rectangles are read, and time must be advanced before a slide has an
 * effect. Tests that loop over cases destroy the widget at the end of each pass, so that the next
 * one starts from a fresh widget.
 */
#include "setup/entry/widgets/CustomGridLayout.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"
#include "setup/entry/widgets/PlayerPillData.h"

#include "EntryFixture.h"

#include "engine/components/Text.h"
#include "engine/core/Screen.h"

#include <array>
#include <optional>

using namespace engine;

// ---- Pill ----------------------------------------------------------------------------------

class PlayerPillTest : public EngineTest {};

TEST_F(PlayerPillTest, ShowsNameAndKeepsPictureWhenUrlIsEmpty) {
    auto* pill = PlayerPillData::Create(Root(), "pill");
    pill->SetPlayerDetails("Ann", "p1", "https://x.test/a.png");
    EXPECT_EQ(pill->txtPlayerName->GetText(), QString("Ann"));
    EXPECT_EQ(pill->playerURL, "https://x.test/a.png");
    // The request is counted as soon as the details are set, without a tick in between.
    ASSERT_EQ(fake.http.Count(), 1u);

    // A later update without an address keeps the stored address and fetches nothing new.
    pill->SetPlayerDetails("Ann B", "p1", "");
    EXPECT_EQ(pill->txtPlayerName->GetText(), QString("Ann B"));
    EXPECT_EQ(pill->playerURL, "https://x.test/a.png");
    EXPECT_EQ(fake.http.Count(), 1u);
}

// A pill has an outer element, placed by its parent, and an inner part that slides. Animating just
// the inner part lets the slide run without disturbing the place the parent gave the pill.
TEST_F(PlayerPillTest, AnimateSlidesOnlyTheInnerPartFromEitherSide) {
    for (bool fromLeft : {true, false}) {
        SCOPED_TRACE(fromLeft);
        auto* pill = PlayerPillData::Create(Root(), "pill");
        pill->GetElement()->SetAnchoredPosition({10, 300});
        // A y other than zero shows whether the slide leaves the vertical position alone; with 0 a
        // reset would go unnoticed.
        pill->rectTransformChild->SetAnchoredPositionY(7);
        pill->Animate(fromLeft);
        // A tick of zero length applies the start of the slide without using up any of its time,
        // so x can be compared with exactly one canvas width to the left or right.
        engine->Tick(0);
        EXPECT_NEAR(pill->rectTransformChild->AnchoredPosition().x, fromLeft ? -engine->CanvasSize().x : engine->CanvasSize().x, 1e-6);
        engine->Advance(0.25);
        EXPECT_NE(pill->rectTransformChild->AnchoredPosition().x, 0);
        // The total is now 0.51 s, just past the end of the slide, while at 0.25 s the inner part
        // was still under way.
        engine->Advance(0.26);
        EXPECT_NEAR(pill->rectTransformChild->AnchoredPosition().x, 0, 1e-6);
        EXPECT_NEAR(pill->rectTransformChild->AnchoredPosition().y, 7, 1e-6);
        EXPECT_NEAR(pill->GetElement()->AnchoredPosition().x, 10, 1e-6);
        pill->GetElement()->Destroy();
    }
}

TEST_F(PlayerPillTest, LongAndEmojiNamesStayInsideThePill) {
    auto* pill = PlayerPillData::Create(Root(), "pill");
    // The pill needs its real width before a name is set, because the font size is fitted to the
    // room available.
    engine->UpdateLayout();
    for (const char* name : {"Maximilian-Alexander", "\xF0\x9F\x98\x80\xF0\x9F\x8E\x89 Party Queen Lotta"}) {
        pill->SetPlayerDetails(name, "p1", "");
        const Rect text = pill->txtPlayerName->GetElement()->WorldRect();
        const Rect whole = pill->GetElement()->WorldRect();
        EXPECT_GE(text.x, whole.x);
        EXPECT_LE(text.x + text.width, whole.x + whole.width);
        // Fitting may shrink the text, but not below the caption size.
        EXPECT_GE(pill->txtPlayerName->AppliedFontSize(), design::type::caption);
    }
}

TEST_F(PlayerPillTest, NamesShrinkToTheCaptionSizeThenTakeTwoLinesBeforeAnythingIsCut) {
    auto* pill = PlayerPillData::Create(Root(), "pill");
    engine->UpdateLayout();
    // The expected outcome for one name. The shrunk flag is compared just for names that stay on
    // one line; for two-line names it has no effect on the result.
    struct Case {
        const char* name;
        int lines;
        bool shrunk; // below the body size
    };
    // The names step through the stages of fitting: body size on one line, a smaller size on one
    // line, then two lines. In the emoji name, the space after the last hex escape matters:
    // without it the F of Family would be read as another hex digit of that escape.
    const Case cases[] = {
        {"Sam", 1, false},
        {"Maximilian-Alexander", 1, false},
        {"Mwangi Wolfsmühlmann", 1, false},
        // Twenty wide letters: too long for one line even at the caption size.
        {"MWMWMWMWMW WMWMWMWMW", 2, false},
        {"WWWWWWWWWW MMMMMMMMM", 2, false},
        {"Wilhelmina Mwangi-Wolfsmühlmann-Ødegård", 2, true},
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 Family Wimmelmann", 1, true},
        {"Mwangi Wolfsmühlmann-W", 1, true},
        {"Mwangi Wolfsmühlmann-Wu", 1, true},
    };
    // One pill is reused for all the names, so each case also shows that nothing of the previous
    // fit, such as wrapping or a small font, carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pill->SetPlayerDetails(c.name, "p1", "");
        const engine::Text* text = pill->txtPlayerName;
        EXPECT_FALSE(text->IsTruncated()) << qPrintable(text->DisplayedText());
        // Whole: every letter shown (joiners aside, which the emoji face's colour needs).
        auto letters = [](QString s) {
            // Wrapping may put a line break where the name had a space, so both are removed from
            // each side before comparing. The string is passed by value, so the removals do not
            // touch the caller's text.
            return s.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).remove(QChar(0x200C)).remove(QChar(0x200D));
        };
        EXPECT_EQ(letters(text->DisplayedText()), letters(QString::fromUtf8(c.name)));
        EXPECT_EQ(text->LineCount(), c.lines) << text->AppliedFontSize();
        EXPECT_GE(text->AppliedFontSize(), design::type::caption);
        // A smaller size is expected exactly when the case says so: Maximilian-Alexander must stay
        // at the body size, while the longer Mwangi Wolfsmühlmann-W must go below it.
        if (c.lines == 1) { EXPECT_EQ(text->AppliedFontSize() < design::type::body, c.shrunk); }
    }
    // A name that fits again after a long one is back on one line.
    pill->SetPlayerDetails("Kim", "p2", "");
    EXPECT_EQ(pill->txtPlayerName->LineCount(), 1);
    // Wrapping has to be switched off again too; a line count of 1 alone would not show that,
    // since a short name fits on one line either way.
    EXPECT_FALSE(pill->txtPlayerName->Wrap());
}

// ---- Picture button ------------------------------------------------------------------------

class OnlyPlayerProfileTest : public EngineTest {};

// The callback needs two things, the interactable flag and a callback to run. The cases take one
// of them away at a time, and the case without a callback also shows that a press then passes
// without a crash.
TEST_F(OnlyPlayerProfileTest, ClickReportsThePressPositionOnlyWhenInteractableWithCallback) {
    struct Case {
        const char* what;
        bool interactable;
        bool withCallback;
        bool expectCall;
    };
    const Case cases[] = {
        {"interactable with callback", true, true, true},
        {"not interactable", false, true, false},
        {"no callback", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* profile = OnlyPlayerProfile::Create(Root(), "profile", 300);
        profile->GetElement()->SetAnchoredPosition({200, -400});
        profile->interactable = c.interactable;
        // An optional tells a callback that never ran from one that reported the point (0, 0).
        std::optional<Vector2> got;
        OnlyPlayerProfile::ClickCallback cb;
        if (c.withCallback) cb = [&got](Vector2 p) { got = p; };
        profile->SetPlayerDetails("Bo", "p2", "", cb);
        engine->Tick(1.0 / 60);

        // Press off-centre on the picture: the reported point is where the press hit.
        const QPointF screen = engine->WorldToScreen({230, -380});
        engine->Input().Click(screen);
        EXPECT_EQ(got.has_value(), c.expectCall);
        if (got) {
            EXPECT_NEAR(got->x, 230, 1e-6);
            EXPECT_NEAR(got->y, -380, 1e-6);
        }
        profile->GetElement()->Destroy();
        // A frame runs after Destroy before the next case puts a new button in the same place and
        // clicks there.
        engine->Tick(1.0 / 60);
    }
}

TEST_F(OnlyPlayerProfileTest, StoresDetailsAndLoadsTheAvatarOnlyForAnAddress) {
    auto* profile = OnlyPlayerProfile::Create(Root(), "profile");
    profile->SetPlayerDetails("Bo", "p2", "");
    EXPECT_EQ(profile->playerName, "Bo");
    EXPECT_EQ(profile->playerID, "p2");
    // The name and id are stored even when there is no address; just the request is left out.
    EXPECT_EQ(fake.http.Count(), 0u);
    profile->SetPlayerDetails("Bo", "p2", "https://x.test/b.png");
    EXPECT_EQ(profile->playerURL, "https://x.test/b.png");
    EXPECT_EQ(fake.http.Count(), 1u);
}

// ---- Grid ----------------------------------------------------------------------------------

class CustomGridLayoutTest : public EngineTest {
protected:
    static constexpr double W = 200, H = 260;

    // A grid whose `total` items all start in row 1 (as a screen builds them), the first
    // `visible` of them shown.
    CustomGridLayout* MakeGrid(int total, int visible, int maxColumns = 4) {
        auto* grid = CustomGridLayout::Create(Root(), "grid", {W, H});
        // The grid is hidden while it is filled because showing it is what makes it collect its
        // items. Items added to a grid that is already shown would come after that collection.
        grid->GetElement()->SetActive(false);
        grid->maxColumns = maxColumns;
        for (int i = 0; i < total; ++i) {
            Element* item = grid->Row1()->AddChild(QString("item%1").arg(i));
            item->SetSizeDelta({W, H});
            item->SetActive(i < visible);
        }
        grid->GetElement()->SetActive(true); // collects the items and updates
        return grid;
    }
    // Counts by each child's own flag, not by whether it can be seen, so the result is right even
    // for a row that is hidden itself. The flag adds 1 or 0 to the sum.
    static int ActiveChildren(Element* row) {
        int n = 0;
        for (int i = 0; i < row->ChildCount(); ++i) n += row->Child(i)->ActiveSelf();
        return n;
    }
};

TEST_F(CustomGridLayoutTest, RowsAndBackgroundFollowTheVisibleCount) {
    const double m = 50, s = 20;
    // Three columns give 3 * 200 + 2 * 20 + 2 * 50 = 740: gaps lie between the columns, and the
    // margin counts once on each side.
    auto width = [&](int columns) { return columns * W + (columns - 1) * s + 2 * m; };
    // Each row brings its own margin above and below, so two rows give 2 * (260 + 100) = 720, with
    // no separate gap between them.
    auto height = [&](int rows) { return rows * (H + 2 * m); };
    struct Case {
        int maxColumns;
        int visible;
        std::array<int, 3> perRow;
        int columns, rows;
    };
    // The number of rows is the visible count divided by maxColumns, rounded up, and the items are
    // then spread as evenly as possible with the extra ones in the upper rows. Ten items with four
    // columns need three rows and become 4, 3, 3; seven with six columns need two and become 4, 3,
    // not 6, 1. The column count is the length of the first row.
    const Case cases[] = {
        {4, 1, {1, 0, 0}, 1, 1},  {4, 2, {2, 0, 0}, 2, 1},  {4, 3, {3, 0, 0}, 3, 1},  {4, 4, {4, 0, 0}, 4, 1},
        {4, 5, {3, 2, 0}, 3, 2},  {4, 6, {3, 3, 0}, 3, 2},  {4, 7, {4, 3, 0}, 4, 2},  {4, 8, {4, 4, 0}, 4, 2},
        // A full room of twelve: a third row.
        {4, 9, {3, 3, 3}, 3, 3},  {4, 10, {4, 3, 3}, 4, 3}, {4, 11, {4, 4, 3}, 4, 3}, {4, 12, {4, 4, 4}, 4, 3},
        // Smaller items in wider rows.
        {6, 5, {5, 0, 0}, 5, 1},  {6, 7, {4, 3, 0}, 4, 2},  {6, 12, {6, 6, 0}, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxColumns << " columns, " << c.visible << " visible");
        // There are twelve items in every case and only the visible count differs, so hidden items
        // must take no place in the rows or in the background.
        auto* grid = MakeGrid(12, c.visible, c.maxColumns);
        EXPECT_EQ(grid->activeItemCount, c.visible);
        Element* rows[] = {grid->Row1(), grid->Row2(), grid->Row3()};
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(ActiveChildren(rows[r]), c.perRow[size_t(r)]) << "row " << r;
            // A row without visible items must be hidden itself, not merely empty.
            EXPECT_EQ(rows[r]->ActiveSelf(), c.perRow[size_t(r)] > 0) << "row " << r;
        }
        EXPECT_NEAR(grid->rectImageBG->Size().x, width(c.columns), 1e-6);
        EXPECT_NEAR(grid->rectImageBG->Size().y, height(c.rows), 1e-6);
        // The size predicted for a count must match the one really laid out for it, so both are
        // held against the same formulas.
        const engine::Vector2 predicted = grid->BackgroundSizeFor(c.visible);
        EXPECT_NEAR(predicted.x, width(c.columns), 1e-6);
        EXPECT_NEAR(predicted.y, height(c.rows), 1e-6);
        grid->GetElement()->Destroy();
        engine->Tick(1.0 / 60);
    }
}

TEST_F(CustomGridLayoutTest, PlacedItemsKeepTheirOrderAcrossRows) {
    // Seven items are split into 4 and 3, so row 2 starts with item4.
    auto* grid = MakeGrid(7, 7);
    ASSERT_EQ(grid->activeItemsList.size(), 7u);
    // Row 2 holds items 4, 5, 6 in that order; a later update with fewer items brings them back.
    EXPECT_EQ(grid->Row2()->Child(0)->Name(), QString("item4"));
    EXPECT_EQ(grid->Row2()->Child(2)->Name(), QString("item6"));
    // The three indexes point at items 4, 5 and 6 as long as the list is not rebuilt between these
    // lines; UpdateGrid() below does the update.
    grid->activeItemsList[4]->SetActive(false);
    grid->activeItemsList[5]->SetActive(false);
    grid->activeItemsList[6]->SetActive(false);
    grid->UpdateGrid();
    EXPECT_EQ(grid->activeItemCount, 4);
    EXPECT_FALSE(grid->Row2()->ActiveSelf());
    EXPECT_EQ(ActiveChildren(grid->Row1()), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid->activeItemsList[i]->Name(), QString("item%1").arg(i));
}

// An empty grid shrinks its background to zero but leaves the rows as they were, so a row that was
// shown for six items stays active.
TEST_F(CustomGridLayoutTest, NoVisibleItemsZeroesTheBackgroundAndKeepsRowVisibility) {
    auto* grid = MakeGrid(6, 6);
    ASSERT_TRUE(grid->Row2()->ActiveSelf());
    for (auto& item : grid->items) item->SetActive(false);
    grid->UpdateGrid();
    EXPECT_EQ(grid->activeItemCount, 0);
    EXPECT_EQ(grid->rectImageBG->Size().x, 0);
    EXPECT_EQ(grid->rectImageBG->Size().y, 0);
    EXPECT_TRUE(grid->Row1()->ActiveSelf());
    EXPECT_TRUE(grid->Row2()->ActiveSelf());
}

TEST_F(CustomGridLayoutTest, MoreThanItHoldsLeavesBackgroundAndPlacesAlone) {
    // Thirteen items are one more than three rows of four can hold. Just five are shown at first,
    // which gives a valid layout of 3 and 2 to compare with later.
    auto* grid = MakeGrid(13, 5);
    const Vector2 bg = grid->rectImageBG->Size();
    ASSERT_EQ(ActiveChildren(grid->Row2()), 2);
    for (auto& item : grid->items) item->SetActive(true);
    grid->UpdateGrid();
    // The count still follows the items, even though the layout is left alone, so it can be larger
    // than what the rows hold.
    EXPECT_EQ(grid->activeItemCount, 13);
    EXPECT_NEAR(grid->rectImageBG->Size().x, bg.x, 1e-6);
    EXPECT_NEAR(grid->rectImageBG->Size().y, bg.y, 1e-6);
    EXPECT_EQ(grid->Row2()->ChildCount(), 2); // nothing moved
}

TEST_F(CustomGridLayoutTest, DestroyedItemDropsOutAndReshowingCollectsOnce) {
    auto* grid = MakeGrid(5, 5);
    grid->items[0]->Destroy();
    // No tick comes between Destroy and this update, so the grid must leave out the destroyed item
    // at once. The four that remain fit in one row.
    grid->UpdateGrid();
    EXPECT_EQ(grid->activeItemCount, 4);
    EXPECT_FALSE(grid->Row2()->ActiveSelf());
    grid->GetElement()->SetActive(false);
    grid->GetElement()->SetActive(true);
    // Showing the grid again collects the items a second time; a collection that added to the old
    // list would give 8 here.
    EXPECT_EQ(grid->items.size(), 4u);
}

TEST_F(CustomGridLayoutTest, RowsAreDrawnInsideTheBackground) {
    // Six items fill two rows of three and twelve fill three rows of four, so both the two-row and
    // the three-row placement are measured.
    for (int n : {6, 12}) {
        SCOPED_TRACE(n);
        auto* grid = MakeGrid(n, n);
        engine->UpdateLayout();
        const Rect bg = grid->rectImageBG->WorldRect();
        for (auto* item : grid->activeItemsList) {
            const Rect r = item->WorldRect();
            // The small tolerance allows for rounding where an item's edge meets the background's.
            EXPECT_GE(r.x, bg.x - 1e-6);
            EXPECT_LE(r.x + r.width, bg.x + bg.width + 1e-6);
            EXPECT_GE(r.y, bg.y - 1e-6);
            EXPECT_LE(r.y + r.height, bg.y + bg.height + 1e-6);
        }
        grid->GetElement()->Destroy();
        engine->Tick(1.0 / 60);
    }
}
