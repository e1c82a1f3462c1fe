#include "AppFixture.h"

#include "app/language/LocalizedText.h"
#include "app/navigation/ViewRegistry.h"
#include "engine/components/Text.h"

#include <QStringList>

namespace {

// The names of the canvas's children, in drawing order; looking does not build anything.
QStringList CanvasOrder(App& app) {
    QStringList names;
    engine::Element* canvas = app.GetEngine().Root();
    for (int i = 0; i < canvas->ChildCount(); ++i) names << canvas->Child(i)->Name();
    return names;
}

int CountNamed(App& app, const QString& name) { return int(CanvasOrder(app).count(name)); }

class LazyViewTest : public AppFixture {
protected:
    void TearDown() override {
        AppFixture::TearDown();
        ViewRegistry::Clear();
    }
    // A lobby whose title is a translated term, and a ceremony that puts a second element on
    // the canvas beside its root.
    static void RegisterTestViews() {
        ViewRegistry::Register("LobbyView", [](engine::Element* canvas) {
            engine::Element* root = canvas->AddChild(QStringLiteral("LobbyView"));
            root->SetActive(false);
            engine::Element* title = root->AddChild(QStringLiteral("txtTitle"));
            title->AddComponent<engine::Text>();
            LocalizedText::Attach(title, "Close");
            return root;
        });
        ViewRegistry::Register("CeremonyView", [](engine::Element* canvas) {
            engine::Element* root = canvas->AddChild(QStringLiteral("CeremonyView"));
            root->SetActive(false);
            canvas->AddChild(QStringLiteral("CeremonyConfetti"))->SetActive(false);
            return root;
        });
    }
};

TEST_F(LazyViewTest, OnlyTheStartUpScreenIsBuiltAtStartAndAViewIsBuiltOnceWhenFirstShown) {
    Build();
    const QStringList start = CanvasOrder(*app);
    EXPECT_TRUE(start.contains("SplashView"));
    EXPECT_TRUE(start.contains("JoinGameView"));
    for (const char* view : {"EnterPlayerView", "LobbyView", "LevelSelectorView", "AnonymousGameMode", "GameOverView"})
        EXPECT_FALSE(start.contains(view)) << view;
    EXPECT_FALSE(Roots().lobbyView.IsBuilt());

    Views().ShowLobbyView();
    ASSERT_TRUE(Roots().lobbyView.IsBuilt());
    engine::Element* lobby = Roots().lobbyView.IfBuilt();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(Views().CurrentView(), lobby);
    EXPECT_TRUE(lobby->ActiveSelf());

    Views().ShowLevelSelectorView();
    Views().ShowLobbyView();
    EXPECT_EQ(Views().CurrentView(), lobby);
    EXPECT_EQ(CountNamed(*app, "LobbyView"), 1);

    // Hiding every view builds none of the others.
    Views().HideAllView();
    EXPECT_FALSE(Roots().gameOverView.IsBuilt());
    EXPECT_FALSE(Roots().enterPlayerView.IsBuilt());
}

TEST_F(LazyViewTest, ViewsBuiltLateTakeTheirPlaceInTheDrawingOrderWhateverOrderTheyAreBuiltIn) {
    RegisterTestViews();
    // The order when every view is built at once, in the order they are declared...
    Build();
    while (app->BuildPendingViews(1) > 0) {
    }
    const QStringList declared = CanvasOrder(*app);
    ASSERT_TRUE(declared.contains("CeremonyConfetti"));
    EXPECT_EQ(declared.indexOf("CeremonyConfetti"), declared.indexOf("CeremonyView") + 1);
    EXPECT_LT(declared.indexOf("GameOverView"), declared.indexOf("JoinGameView"));
    app.reset();
    engine::Screen::Reset();

    // ...is the order when they are built as the game happens to need them.
    Build();
    Views().ShowGameOverView();
    Views().ShowLobbyView();
    Views().ShowCeremonyView();
    Views().ShowEnterPlayerView();
    EXPECT_NE(app->GetEngine().Find(QStringLiteral("BattleGameMode")), nullptr);
    EXPECT_GT(app->BuildPendingViews(100), 0);
    EXPECT_EQ(app->BuildPendingViews(100), 0);
    EXPECT_EQ(CanvasOrder(*app), declared);
}

TEST_F(LazyViewTest, APathIntoAViewNotBuiltYetBuildsItHiddenAndAnUnknownPathBuildsNothing) {
    RegisterTestViews();
    Build();
    ASSERT_FALSE(Roots().lobbyView.IsBuilt());
    engine::Element* title = app->GetEngine().Find(QStringLiteral("LobbyView/txtTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(Roots().lobbyView.IsBuilt());
    EXPECT_FALSE(title->ActiveInHierarchy());
    EXPECT_EQ(Views().CurrentViewName(), "SplashView");

    const QStringList before = CanvasOrder(*app);
    EXPECT_EQ(app->GetEngine().Find(QStringLiteral("NoSuchView/btnContinue")), nullptr);
    EXPECT_EQ(app->GetEngine().Find(QStringLiteral("LobbyView/noSuchButton")), nullptr);
    EXPECT_EQ(CanvasOrder(*app), before);
    EXPECT_FALSE(Roots().gameOverView.IsBuilt());
}

TEST_F(LazyViewTest, AViewBuiltLateShowsTheLanguageAndGameStateOfWhenItIsShown) {
    RegisterTestViews();
    Build();
    fake.localization.SetCurrentLanguage("fi");
    ASSERT_FALSE(Roots().lobbyView.IsBuilt());
    Views().ShowLobbyView();
    auto* title = Find("LobbyView/txtTitle")->GetComponent<engine::Text>();
    EXPECT_EQ(title->GetText(), QStringLiteral("Sulje"));
    // And it follows a later change like any view.
    fake.localization.SetCurrentLanguage("en");
    EXPECT_EQ(title->GetText(), QStringLiteral("Close"));

    // A question screen built by its first switch sets the game state as it always did.
    ASSERT_FALSE(Roots().anonymousMode.IsBuilt());
    Views().ShowAnonymousMode();
    EXPECT_EQ(app->GetGameManager().GetGameState(), GameState::Game);
}

} // namespace
