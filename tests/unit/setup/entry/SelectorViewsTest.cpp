/*
 * Drives the level and theme selection screens inside a fully built app and checks where their
 * cards stand, which screen follows a choice and what the shared game data holds afterwards. Each
 * fixture test calls Build(), opens a screen through Views(), then moves engine time on with
 * Advance() so that slides finish before positions are read or cards are clicked. The results are
 * read back from Game(), Data() and Popups(). The last test needs no app: it compares the card ids
 * in the code with the server's catalog file.
 */
#include "ScreensFixture.h"

#include "device/Extensions.h"
#include "engine/components/ScrollRect.h"
#include "setup/entry/LevelSelectorView.h"
#include "setup/entry/ThemeSelectorView.h"

#include <QFile>
#include <nlohmann/json.hpp>

using namespace engine;

class SelectorViewsTest : public ScreensTest {
protected:
    // The view is looked up anew on each call, so Build() has to come first.
    LevelSelectorView* Levels() { return Find("LevelSelectorView")->GetComponent<LevelSelectorView>(); }
    ThemeSelectorView* Themes() { return Find("ThemeSelectorView")->GetComponent<ThemeSelectorView>(); }
};

TEST_F(SelectorViewsTest, LevelCardsSlideInOneAfterAnother) {
    Build();
    Views().ShowLevelSelectorView();
    auto& levels = Levels()->levels;
    ASSERT_EQ(levels.size(), 3u);
    // Card 0's off-screen x also serves as the expected start of cards 1 and 2, so the checks rely
    // on all three cards sharing it.
    const double out = Extensions::PositionOutLeft(levels[0]->GetElement()).x;
    app->GetEngine().Tick(1.0 / 60);
    EXPECT_LT(levels[0]->GetElement()->AnchoredPosition().x, 0);
    EXPECT_NEAR(levels[1]->GetElement()->AnchoredPosition().x, out, 1e-6);
    // About 0.38 s have now passed: card 0 has arrived, card 1 is on its way and card 2 has not
    // started. This pins the order of the slides, not just their end.
    Advance(0.36);
    EXPECT_NEAR(levels[0]->GetElement()->AnchoredPosition().x, 0, 1e-6);
    EXPECT_LT(levels[1]->GetElement()->AnchoredPosition().x, 0);
    EXPECT_NEAR(levels[2]->GetElement()->AnchoredPosition().x, out, 1e-6);
    Advance(0.7);
    for (auto* level : levels) EXPECT_NEAR(level->GetElement()->AnchoredPosition().x, 0, 1e-6);
    EXPECT_EQ(Game().GetGameState(), GameState::Menu);
}

TEST_F(SelectorViewsTest, LevelChoiceGoesToThemesAndBackClosesTheRoom) {
    Build();
    // The current player is registered first so that leaving the level screen has someone to
    // remove; the count of 0 at the end depends on it.
    Data().AddPlayer(Data().GetCurrentPlayerID(), "Bo", "");
    Views().ShowLevelSelectorView();
    // The slides of all three cards are over by about 1.08 s, so the card is at rest when it is
    // clicked.
    Advance(1.2);
    ASSERT_TRUE(Click("LevelSelectorView/level_spicy"));
    EXPECT_EQ(Game().GetLevelID(), "spicy");
    EXPECT_EQ(Views().CurrentViewName(), QString("ThemeSelectorView"));
    Themes()->OnBackButtonClicked();
    EXPECT_EQ(Views().CurrentViewName(), QString("LevelSelectorView"));
    Advance(1.2);
    ASSERT_TRUE(Click("LevelSelectorView/rectBtnBack"));
    EXPECT_EQ(Views().CurrentViewName(), QString("EnterPlayerView"));
    EXPECT_EQ(Data().GetPlayerCount(), 0);
}

TEST_F(SelectorViewsTest, ThemeColumnStartsUnderTheTitle) {
    Build();
    Views().ShowThemeSelectorView();
    ThemeSelectorView* view = Themes();
    // The loop and the six end positions below index the cards directly, so a different count must
    // stop the test here.
    ASSERT_EQ(view->rectThemes.size(), 6u);
    // The worked example: title at −200, 150 high; cards 300 high.
    view->rectThemeTitle->SetAnchoredPositionY(-200);
    view->rectThemeTitle->SetHeight(150);
    for (Element* card : view->rectThemes) card->SetHeight(300);
    const double height = view->LayoutAndAnimate();
    // The title's bottom is at -200 - 150 = -350, and six cards of 300 bring the column to -2150.
    // The content height of 2250 therefore leaves 100 below the last card.
    EXPECT_NEAR(height, 2250, 1e-6);
    EXPECT_NEAR(view->scrollRect->Content()->Height(), 2250, 1e-6);
    // Before its slide, card 1 waits at -500 - 2250 = -2750, far below its final -650.
    EXPECT_NEAR(view->rectThemes[1]->AnchoredPosition().y, -500 - 2250, 1e-6);
    Advance(0.36);
    EXPECT_NEAR(view->rectThemes[0]->AnchoredPosition().y, -350, 1e-6);
    EXPECT_LT(view->rectThemes[1]->AnchoredPosition().y, -650);
    Advance(2.0);
    // Each card ends 300 below the one before, starting from the title's bottom: -350, -650 and so
    // on to -1850.
    const double ends[] = {-350, -650, -950, -1250, -1550, -1850};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(view->rectThemes[i]->AnchoredPosition().y, ends[i], 1e-6) << i;
}

TEST_F(SelectorViewsTest, ReopeningThemesScrollsToTheTop) {
    Build();
    Views().ShowThemeSelectorView();
    Advance(2.5);
    // The pointer is kept across the change of screens, so the check also relies on the view being
    // reused instead of rebuilt.
    Element* content = Themes()->scrollRect->Content();
    content->SetAnchoredPositionY(400); // scrolled down by the player
    Views().ShowLevelSelectorView();
    Views().ShowThemeSelectorView();
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 1e-6);
    Advance(2.5);
    EXPECT_NEAR(Themes()->rectThemes[0]->AnchoredPosition().y,
                Themes()->rectThemeTitle->AnchoredPosition().y - Themes()->rectThemeTitle->Height(), 1e-6);
}

TEST_F(SelectorViewsTest, ThemeChoiceMakesThisDeviceTheHostAndShowsTheLoader) {
    Build();
    Data().AddPlayer(Data().GetCurrentPlayerID(), "Bo", "https://pics.test/bo.png");
    Game().SetLevelID("wild");
    Views().ShowThemeSelectorView();
    Advance(2.5);
    ASSERT_TRUE(Click("ThemeSelectorView/theme_love"));
    EXPECT_EQ(Game().GetThemeID(), "love");
    EXPECT_EQ(Data().GetHostID(), Data().GetCurrentPlayerID());
    EXPECT_TRUE(Popups().IsLoaderVisible());
}

// Nothing went out, so no loader waits under the popup: its Close leaves a screen that works.
TEST_F(SelectorViewsTest, ThemeChoiceWithoutInternetSetsHostAndLeavesNoLoaderUnderThePopup) {
    Build();
    Data().AddPlayer(Data().GetCurrentPlayerID(), "Bo", "");
    Views().ShowThemeSelectorView();
    Advance(2.5);
    fake.reachability.SetSystemReachable(false);
    // The handler is called directly, with no card click, after the network has been switched off.
    Themes()->OnThemeButtonClick(*Themes()->themes[0]);
    EXPECT_EQ(Data().GetHostID(), Data().GetCurrentPlayerID());
    EXPECT_FALSE(Popups().IsLoaderVisible());
    ASSERT_TRUE(Popups().IsInfoPopupVisible());
    ASSERT_TRUE(Click("CommonView/btnInfoPositive"));
    Advance(0.5);
    EXPECT_FALSE(Popups().IsInfoPopupVisible());
    // With the network back, a real click on a card has to get through, which shows that the
    // closed popup left the screen usable.
    fake.reachability.SetSystemReachable(true);
    ASSERT_TRUE(Click("ThemeSelectorView/theme_love"));
    EXPECT_EQ(Game().GetThemeID(), "love");
}

// The cards' ids are the ones the reference server serves.
TEST(SelectorCatalogTest, CardIdsMatchTheServerCatalog) {
    QFile file(QStringLiteral(WHOVOTE_ROOT_DIR "/server/content/catalog.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto catalog = nlohmann::json::parse(file.readAll().toStdString());
    std::vector<std::string> levels, themes;
    for (const auto& l : catalog.at("levels")) levels.push_back(l.at("id").get<std::string>());
    for (const auto& t : catalog.at("themes")) themes.push_back(t.at("id").get<std::string>());
    // Vector equality compares order as well as content, so reordering the cards or the catalog
    // fails here too.
    EXPECT_EQ(LevelSelectorView::LevelIDs(), levels);
    EXPECT_EQ(ThemeSelectorView::ThemeIDs(), themes);
}
