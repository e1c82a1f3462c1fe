/*
 * Checks how the navigator moves between the main views and what each switch brings with it: the
 * game phase, the language button, the PIN screen and the player roster. The fixture builds the
 * whole app over fakes, and the tests call the navigator and then look at which views are active.
 * Two recorders add what the final state cannot show: one logs when a view is enabled and
 * disabled, the other takes the place of the language control and logs the calls it gets. The PIN
 * screen and the language control lie over the main views and are therefore checked apart from
 * them.
 */
#include "AppFixture.h"

#include "app/core/PreferenceHelper.h"
#include "app/navigation/ILanguageSelector.h"
#include "app/placeholders/PlaceholderJoinGameView.h"
#include "engine/components/Text.h"
#include "engine/core/Behaviour.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Records the life of a view as the navigator drives it.
class LifeRecorder : public engine::Behaviour {
public:
    // Null until Record sets it, which is after the component has been added. The handlers below
    // test for this, so being enabled before that point logs nothing.
    std::vector<std::string>* log = nullptr;
    std::string name;

protected:
    void OnEnable() override {
        if (log) log->push_back("enable " + name);
    }
    void OnDisable() override {
        if (log) log->push_back("disable " + name);
    }
};

// What the navigator forwards to the language control, in order.
class RecordingLanguageSelector : public ILanguageSelector {
public:
    // Each call is logged as text with its argument, so one comparison covers which calls came,
    // their order and their values.
    void AnimatedEnable() override { calls.push_back("AnimatedEnable"); }
    void LanguageSelectorVisible(bool value) override {
        calls.push_back(std::string("Visible(") + (value ? "true" : "false") + ")");
    }
    void LanguageSelectorInteractable(bool value) override {
        calls.push_back(std::string("Interactable(") + (value ? "true" : "false") + ")");
    }
    std::vector<std::string> calls;
};

// The views that exclude one another. JoinGameView is left out because it opens on top of the
// current view and does not replace it.
const char* MAIN_VIEWS[] = {"SplashView",        "EnterPlayerView",   "LobbyView",       "LevelSelectorView",
                            "ThemeSelectorView", "AnonymousGameMode", "ExposedGameMode", "BattleGameMode",
                            "CeremonyView",      "GameOverView"};

class ViewManagerTest : public AppFixture {
protected:
    void SetUp() override {
        // The base fixture prepares the fakes first, then Build makes the app that uses them.
        AppFixture::SetUp();
        Build();
    }

    // Returns names in the order of MAIN_VIEWS, not in the order they were shown. Looking up a
    // view that was not built yet builds it hidden, so the lookup adds nothing to the result.
    std::vector<std::string> VisibleMainViews() {
        std::vector<std::string> visible;
        for (const char* name : MAIN_VIEWS)
            if (Find(name)->ActiveSelf()) visible.push_back(name);
        return visible;
    }
    // The view must be one that Find knows, since the result is used at once. All recorders write
    // to the same log, so it keeps the order of events across views.
    LifeRecorder* Record(const char* view) {
        auto* recorder = Find(view)->AddComponent<LifeRecorder>();
        recorder->name = view;
        recorder->log = &life;
        return recorder;
    }
    // The language control as drawn: its root's visibility and where its button stands.
    bool LanguageVisible() { return Roots().languageSelectorPopupView->ActiveSelf(); }
    engine::Element* LanguageButton() { return Find("LanguageSelectorPopupView/rectPopupButton"); }
    // Tells a button that is sliding in from one that simply appeared, which its visibility alone
    // does not show.
    bool LanguageSliding() { return app->GetEngine().TweenManager().IsTweening(LanguageButton()); }

    std::vector<std::string> life;
};

TEST_F(ViewManagerTest, StartShowsTheSplashAloneKeepsTheScreenAwakeAndAllowsVibration) {
    EXPECT_EQ(ViewManager::Instance, &Views());
    EXPECT_EQ(Views().CurrentViewName(), "SplashView");
    EXPECT_EQ(VisibleMainViews(), std::vector<std::string>{"SplashView"});
    // Built at start but hidden. It is checked by itself because it is not among the main views.
    EXPECT_FALSE(Views().IsJoinGameViewVisible());
    EXPECT_TRUE(fake.device.keepScreenOn);
    EXPECT_TRUE(PreferenceHelper::GetInstance().IsVibrationAllowed());
    // The start-up screen hides the language button itself.
    EXPECT_FALSE(LanguageVisible());
    EXPECT_EQ(app->GetGameManager().GetGameState(), GameState::Menu);
}

// Every switch: exactly the target is visible and current, with its game phase.
struct SwitchCase {
    const char* op;
    std::function<void(ViewManager&)> call;
    const char* view;
    std::optional<GameState> state; // none: left as it was
    // False only for the splash row, because showing the splash again does not set the phase.
    bool checkState = true;
};

TEST_F(ViewManagerTest, EverySwitchShowsOnlyItsViewAndSetsItsGamePhase) {
    const SwitchCase cases[] = {
        // The start-up screen sets Menu once, when it first starts (checked above).
        {"ShowSplashView", [](ViewManager& v) { v.ShowSplashView(); }, "SplashView", GameState::Menu, false},
        {"ShowEnterPlayerView", [](ViewManager& v) { v.ShowEnterPlayerView(); }, "EnterPlayerView", GameState::Menu},
        {"ShowLevelSelectorView", [](ViewManager& v) { v.ShowLevelSelectorView(); }, "LevelSelectorView", GameState::Menu},
        {"ShowThemeSelectorView", [](ViewManager& v) { v.ShowThemeSelectorView(); }, "ThemeSelectorView", GameState::Menu},
        {"ShowLobbyView", [](ViewManager& v) { v.ShowLobbyView(); }, "LobbyView", std::nullopt},
        {"ShowAnonymousMode", [](ViewManager& v) { v.ShowAnonymousMode(); }, "AnonymousGameMode", GameState::Game},
        {"ShowExposedMode", [](ViewManager& v) { v.ShowExposedMode(); }, "ExposedGameMode", GameState::Game},
        {"ShowBattleMode", [](ViewManager& v) { v.ShowBattleMode(); }, "BattleGameMode", GameState::Game},
        {"ShowCeremonyView", [](ViewManager& v) { v.ShowCeremonyView(); }, "CeremonyView", GameState::Finish},
        {"ShowGameOverView", [](ViewManager& v) { v.ShowGameOverView(); }, "GameOverView", GameState::Finish},
    };
    // Starting from every phase catches a switch that sets nothing and was right by chance. With a
    // single start in Menu, the four rows that expect Menu would prove nothing.
    for (const GameState before : {GameState::Game, GameState::Finish, GameState::Menu}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.op);
            // Put back before every row, because the switch of the row before may have changed it.
            app->GetGameManager().SetGameState(before);
            c.call(Views());
            EXPECT_EQ(Views().CurrentViewName(), c.view);
            EXPECT_EQ(VisibleMainViews(), std::vector<std::string>{c.view});
            // A row without a phase must leave it alone: after ShowLobbyView with Game set before,
            // Game is still expected.
            if (c.checkState) { EXPECT_EQ(app->GetGameManager().GetGameState(), c.state.value_or(before)); }
        }
    }
}

// The language button as each view asks for it when it becomes visible.
enum class Lang { Animated, Hidden, Leave };
// Animated means shown with a slide, Hidden means hidden without one, and Leave means that the
// button stays as it was.
struct LanguageCase {
    const char* op;
    std::function<void(ViewManager&)> call;
    Lang request;
};

TEST_F(ViewManagerTest, ViewsAskForTheLanguageButtonAsTheTableSays) {
    const LanguageCase cases[] = {
        {"ShowEnterPlayerView", [](ViewManager& v) { v.ShowEnterPlayerView(); }, Lang::Animated},
        {"ShowJoinGameView", [](ViewManager& v) { v.ShowJoinGameView(std::nullopt); }, Lang::Hidden},
        {"ShowLobbyView", [](ViewManager& v) { v.ShowLobbyView(); }, Lang::Hidden},
        {"ShowLevelSelectorView", [](ViewManager& v) { v.ShowLevelSelectorView(); }, Lang::Hidden},
        {"ShowAnonymousMode", [](ViewManager& v) { v.ShowAnonymousMode(); }, Lang::Hidden},
        {"ShowExposedMode", [](ViewManager& v) { v.ShowExposedMode(); }, Lang::Hidden},
        {"ShowBattleMode", [](ViewManager& v) { v.ShowBattleMode(); }, Lang::Hidden},
        {"ShowThemeSelectorView", [](ViewManager& v) { v.ShowThemeSelectorView(); }, Lang::Leave},
        {"ShowCeremonyView", [](ViewManager& v) { v.ShowCeremonyView(); }, Lang::Leave},
        {"ShowGameOverView", [](ViewManager& v) { v.ShowGameOverView(); }, Lang::Leave},
        // The start-up screen hid it when it first started; shown again it leaves it be.
        {"ShowSplashView", [](ViewManager& v) { v.ShowSplashView(); }, Lang::Leave},
    };
    // Leave can be told from Hidden only if the button was visible before, and from a plain show
    // only if it was hidden before.
    for (const bool visibleBefore : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.op) + (visibleBefore ? " from visible" : " from hidden"));
            Views().ShowLevelSelectorView(); // a neutral start with the PIN screen hidden
            Views().ShowLobbyView();
            // The second argument asks for the slide. With false the first one sets the visibility
            // directly, which gives the row a known start.
            Views().LanguageSelectorVisible(visibleBefore, false);
            Advance(1.0); // any earlier slide has ended
            c.call(Views());
            switch (c.request) {
            case Lang::Animated:
                EXPECT_TRUE(LanguageVisible());
                EXPECT_TRUE(LanguageSliding());
                // No time has passed since the switch, so the button is still at the starting
                // point of its slide, half a screen width to the side.
                EXPECT_DOUBLE_EQ(LanguageButton()->AnchoredPosition().x, engine::Screen::Width() / 2);
                break;
            case Lang::Hidden: EXPECT_FALSE(LanguageVisible()); break;
            case Lang::Leave: EXPECT_EQ(LanguageVisible(), visibleBefore); break;
            }
            // The other requests take effect at once, so no slide may be running, not even where
            // the button stays visible.
            if (c.request != Lang::Animated) { EXPECT_FALSE(LanguageSliding()); }
        }
    }
}

TEST_F(ViewManagerTest, SwitchingToTheCurrentViewHidesAndShowsItAgain) {
    Views().ShowAnonymousMode();
    Record("AnonymousGameMode");
    // The splash is recorded as well, to show that switching within one view does not touch
    // another.
    Record("SplashView");
    life.clear(); // the recorder's own first enable

    Views().ShowAnonymousMode(); // a second question of the same type
    // The order matters: the view is disabled first and then enabled, so whatever it does on
    // becoming visible runs again for the second question.
    EXPECT_EQ(life, (std::vector<std::string>{"disable AnonymousGameMode", "enable AnonymousGameMode"}));
    EXPECT_EQ(Views().CurrentViewName(), "AnonymousGameMode");
}

TEST_F(ViewManagerTest, JoiningLeavesPlayerEntryCurrentUnderneathAndTheLobbyHidesBoth) {
    Views().ShowEnterPlayerView();
    Views().ShowJoinGameView(std::nullopt);
    // The navigator knows the PIN screen by a more general type. The cast reaches the concrete
    // class, whose mode and PIN the test reads, and gives null if another class is in use.
    auto* pin = dynamic_cast<PlaceholderJoinGameView*>(Roots().joinGame);
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(pin->IsCreatePin());
    EXPECT_TRUE(Views().IsJoinGameViewVisible());
    EXPECT_EQ(Views().CurrentViewName(), "EnterPlayerView");
    EXPECT_TRUE(Find("EnterPlayerView")->ActiveSelf());
    // Without a PIN in the call the screen opens for joining, and no room PIN is stored.
    EXPECT_EQ(app->GetDataManager().GetRoomPin(), "");

    // A switch to a main view also closes the PIN screen that lies over the old one.
    Views().ShowLobbyView();
    EXPECT_FALSE(Views().IsJoinGameViewVisible());
    EXPECT_FALSE(Find("EnterPlayerView")->ActiveSelf());
    EXPECT_EQ(VisibleMainViews(), std::vector<std::string>{"LobbyView"});
}

TEST_F(ViewManagerTest, TheHostsPinPutsThePinScreenInHostModeAndStoresThePin) {
    Views().ShowThemeSelectorView();
    Views().ShowJoinGameView(std::string("K7Q2ZD"));
    auto* pin = dynamic_cast<PlaceholderJoinGameView*>(Roots().joinGame);
    EXPECT_TRUE(pin->IsCreatePin());
    EXPECT_EQ(pin->GeneratedPin(), "K7Q2ZD");
    // The PIN ends up in three places: on the screen, in the game data and in the stored
    // preferences.
    EXPECT_EQ(app->GetDataManager().GetRoomPin(), "K7Q2ZD");
    EXPECT_EQ(fake.preferences.GetString(PreferenceHelper::PREF_GAME_PIN), "K7Q2ZD");
    EXPECT_EQ(Views().CurrentViewName(), "ThemeSelectorView");
    EXPECT_EQ(Find("JoinGameView/txtPin")->GetComponent<engine::Text>()->GetText(), "K7Q2ZD");

    // A later join from player entry is joining mode again.
    Views().ShowEnterPlayerView();
    Views().ShowJoinGameView(std::nullopt);
    // The mode follows the latest call, so the host mode of the earlier opening does not stick.
    EXPECT_FALSE(pin->IsCreatePin());
}

TEST_F(ViewManagerTest, PlayerEntryEmptiesTheRosterAndClosesThePinScreenEvenWhenCurrent) {
    Views().ShowEnterPlayerView();
    Views().ShowJoinGameView(std::nullopt);
    DataManager& data = app->GetDataManager();
    ASSERT_TRUE(data.AddPlayer("p1", "Alex", "http://example.com/a.png"));
    ASSERT_TRUE(data.AddPlayer("p2", "Sam", ""));
    Record("EnterPlayerView");
    life.clear();

    // Player entry is already current under the PIN screen. The call must still do all of its
    // work: empty the roster, close the PIN screen and run the view's disable and enable again.
    Views().ShowEnterPlayerView();
    EXPECT_EQ(data.GetPlayerCount(), 0);
    EXPECT_FALSE(Views().IsJoinGameViewVisible());
    EXPECT_EQ(Views().CurrentViewName(), "EnterPlayerView");
    EXPECT_EQ(life, (std::vector<std::string>{"disable EnterPlayerView", "enable EnterPlayerView"}));
}

TEST_F(ViewManagerTest, LanguageRequestsAreForwardedAndAnimateWhateverTheValue) {
    RecordingLanguageSelector selector;
    // Works on a copy of the registered views in which only the language control is replaced, so
    // the others stay as they were.
    ViewManager::Views roots = Roots();
    roots.languageSelector = &selector;
    Views().SetViews(roots);

    // With the second argument true the first is not looked at: both of the first two calls arrive
    // as AnimatedEnable. Only without animation does the value get through.
    Views().LanguageSelectorVisible(false, true);
    Views().LanguageSelectorVisible(true, true);
    Views().LanguageSelectorVisible(true, false);
    Views().LanguageSelectorVisible(false, false);
    Views().LanguageSelectorInteractable(false);
    Views().LanguageSelectorInteractable(true);
    EXPECT_EQ(selector.calls, (std::vector<std::string>{"AnimatedEnable", "AnimatedEnable", "Visible(true)",
                                                        "Visible(false)", "Interactable(false)",
                                                        "Interactable(true)"}));
}

TEST_F(ViewManagerTest, TheAnimatedRequestSlidesTheRealButtonIn) {
    Views().LanguageSelectorVisible(false, false);
    // Asks for false with animation, and the button still appears, as the rule for the forwarded
    // calls says.
    Views().LanguageSelectorVisible(false, true);
    EXPECT_TRUE(LanguageVisible());
    EXPECT_DOUBLE_EQ(LanguageButton()->AnchoredPosition().x, engine::Screen::Width() / 2);
    // The slide lasts half a second. The tiny extra makes sure that its end is reached despite
    // rounding.
    Advance(0.5 + 1e-6);
    EXPECT_DOUBLE_EQ(LanguageButton()->AnchoredPosition().x, -42);
}

TEST_F(ViewManagerTest, HideAllViewKeepsTheCurrentViewAndTheOverlays) {
    Views().ShowLobbyView();
    Views().ShowJoinGameView(std::nullopt);
    Views().LanguageSelectorVisible(true, false);
    Record("LobbyView");
    life.clear();

    Views().HideAllView();
    EXPECT_TRUE(VisibleMainViews().empty());
    // Hiding does not clear the current view, so its name is still reported while no main view is
    // visible.
    EXPECT_EQ(Views().CurrentViewName(), "LobbyView");
    EXPECT_TRUE(Views().IsJoinGameViewVisible());
    EXPECT_TRUE(LanguageVisible());
    EXPECT_EQ(life, std::vector<std::string>{"disable LobbyView"});

    // The next switch hides the already hidden lobby again, harmlessly.
    Views().ShowLevelSelectorView();
    // The log has not grown: the lobby was already inactive, so hiding it again sends no second
    // disable.
    EXPECT_EQ(life, std::vector<std::string>{"disable LobbyView"});
    EXPECT_EQ(VisibleMainViews(), std::vector<std::string>{"LevelSelectorView"});
    EXPECT_EQ(Views().CurrentViewName(), "LevelSelectorView");
}

TEST_F(ViewManagerTest, ASwitchToAViewThatIsNotRegisteredKeepsTheScreen) {
    Views().ShowLobbyView();
    ViewManager::Views roots = Roots();
    // With no view to go to, the switch must give up before it hides the old one. Otherwise the
    // screen would be left empty.
    roots.ceremonyView = nullptr;
    Views().SetViews(roots);
    Views().ShowCeremonyView();
    EXPECT_EQ(Views().CurrentViewName(), "LobbyView");
    EXPECT_EQ(VisibleMainViews(), std::vector<std::string>{"LobbyView"});
}

} // namespace
