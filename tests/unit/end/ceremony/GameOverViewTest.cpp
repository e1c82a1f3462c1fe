/*
 * Tests the game-over screen through a whole App: what showing it does to the game state and the
 * player list, and what its two buttons lead to. Each test builds the App, shows the view and
 * reads the outcome from the App or from the records of the fake platform. A share goes out one
 * frame after its press, so the tests advance the engine by 1/60 s before they count requests.
 */
#include "EndFixture.h"

#include "app/core/AppSettings.h"

#include <QFileInfo>

namespace {

class GameOverViewTest : public EndFixture {};

TEST_F(GameOverViewTest, ShowingFinishesTheGameAndClosesTheConnection) {
    Build();
    PutFinishedGame();
    app->GetGameManager().SetGameState(GameState::Game);
    Views().ShowGameOverView();
    EXPECT_EQ(app->GetGameManager().GetGameState(), GameState::Finish);
    EXPECT_EQ(app->GetDataManager().GetPlayerCount(), 0);
}

TEST_F(GameOverViewTest, TryAgainOpensPlayerEntryWithoutAReview) {
    Build();
    Views().ShowGameOverView();
    Advance(1.0);
    Press(Find("GameOverView/btnTryAgain"));
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("EnterPlayerView"));
    // Run what the fake still holds, so that the count below is not read too early.
    fake.RunPending();
    EXPECT_EQ(fake.review.flowRequests, 0);
}

TEST_F(GameOverViewTest, ShareOpensTheGeneralSheetWithTheScreenshotAndTheLink) {
    // Even with an app installed there is no aimed share here.
    fake.share.installed = {"com.snapchat.android", "com.instagram.android"};
    Build();
    Views().ShowGameOverView();
    Advance(1.0);
    Press(Find("GameOverView/btnShare"));
    EXPECT_TRUE(fake.share.requests.empty()); // after the frame is drawn
    Advance(1.0 / 60);
    ASSERT_EQ(fake.share.requests.size(), 1u);
    const platform::ShareRequest& r = fake.share.requests[0];
    EXPECT_EQ(r.targetPackage, "");
    EXPECT_EQ(r.files, std::vector<std::string>{ScreenshotPath()});
    EXPECT_EQ(r.url, AppSettings::Current().iosStoreUrl); // the fake device is not Android
    EXPECT_FALSE(r.url.empty());
    EXPECT_FALSE(app->GetCommonView().IsInfoPopupVisible());

    // The remove succeeds only if the first share really wrote the file. With it gone, the last
    // check can pass only if the second press wrote it anew.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(ScreenshotPath())));
    Press(Find("GameOverView/btnShare"));
    Advance(1.0 / 60);
    ASSERT_EQ(fake.share.requests.size(), 2u);
    EXPECT_EQ(fake.share.requests[1].files, fake.share.requests[0].files);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ScreenshotPath())));
}

TEST_F(GameOverViewTest, AScreenshotThatCannotBeWrittenSharesNothing) {
    // Changed before Build, to a folder that SetUp did not create.
    fake.device.cachePath = folder.filePath(QStringLiteral("missing/folder")).toStdString();
    Build();
    Views().ShowGameOverView();
    Advance(1.0);
    Press(Find("GameOverView/btnShare"));
    Advance(1.0 / 60);
    EXPECT_TRUE(fake.share.requests.empty());
}

} // namespace
