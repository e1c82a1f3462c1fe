/*
 * Builds a whole App on the fake platform and checks that its parts are joined up: singletons,
 * popups, analytics, addresses, language, the network watch and the icon. A test sets up the fakes
 * and options, calls Build, acts through the App's getters, and reads the outcome from screen
 * elements, the fakes or the settings. The clock is moved by hand, so effects that take time are
 * looked for after Advance or Tick. The singletons are shared by the whole process, so one App has
 * to be gone before the next is built.
 */
#include "AppFixture.h"

#include "app/LanguageOverridePreferences.h"
#include "app/core/PreferenceHelper.h"
#include "app/popups/AppPopups.h"
#include "engine/components/Button.h"
#include "engine/components/Text.h"
#include "net/socketio/ManagerOptions.h"
#include "state/ports/IGameAnalytics.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

namespace {

// Keeps the names of the events in the order they arrive, so a test can compare the whole list.
class RecordingTracker : public IGameAnalytics {
public:
    void SendGameEnterEvent() override { events.push_back("Game Enter"); }
    void SendGameCompleteEvent() override { events.push_back("Game Complete"); }
    void SendGameExitEvent() override { events.push_back("Game Exit"); }
    std::vector<std::string> events;
};

using AppTest = AppFixture;

TEST_F(AppTest, BuildsEveryComponentAndClearsTheSingletonsWhenItGoes) {
    Build();
    EXPECT_EQ(App::Instance(), app.get());
    EXPECT_EQ(DataManager::Instance, &app->GetDataManager());
    EXPECT_EQ(GameManager::Instance, &app->GetGameManager());
    EXPECT_EQ(SocketHandlerManager::Instance, &app->GetSocketHandlerManager());
    EXPECT_EQ(ViewManager::Instance, &app->GetViewManager());
    EXPECT_EQ(CommonView::Instance, &app->GetCommonView());
    EXPECT_EQ(NetworkChecker::Instance, &app->GetNetworkChecker());
    // Without a language option the helper works on the fake store itself, so tests can read what
    // was saved straight from the fake.
    EXPECT_EQ(PreferenceHelper::GetInstance().Store(), &fake.preferences);
    // Views, then the overlays over them, all addressable by path.
    for (const char* path : {"SplashView", "JoinGameView", "LanguageSelectorPopupView", "NetworkChecker/intenetPopup",
                             "CommonView/infoPopup/btnInfoPositive", "CommonView/LoaderPanel/imgLoader"})
        EXPECT_NE(Find(path), nullptr) << path;
    // The last view (built by being looked up, as views are built when first needed) draws
    // under the PIN screen.
    engine::Element* gameOver = Find("GameOverView");
    ASSERT_NE(gameOver, nullptr);
    // A smaller sibling index is drawn earlier and so lies underneath. GameOverView is created
    // last here, by the lookup above, yet must not land on top.
    EXPECT_LT(gameOver->SiblingIndex(), Find("JoinGameView")->SiblingIndex());
    EXPECT_LT(Find("NetworkChecker")->SiblingIndex(), Find("CommonView")->SiblingIndex());

    // Dropped here and not left to TearDown, so the cleared pointers can be checked. TearDown then
    // resets an empty pointer, which does nothing.
    app.reset();
    EXPECT_EQ(App::Instance(), nullptr);
    EXPECT_EQ(DataManager::Instance, nullptr);
    EXPECT_EQ(GameManager::Instance, nullptr);
    EXPECT_EQ(ViewManager::Instance, nullptr);
    EXPECT_EQ(CommonView::Instance, nullptr);
    EXPECT_EQ(PreferenceHelper::GetInstance().Store(), nullptr);
}

TEST_F(AppTest, TheGameControllersSendsWithoutInternetRaiseTheRealNoInternetPopup) {
    Build();
    // The network goes down only after Build, so it is the send below that meets the missing
    // connection.
    fake.reachability.SetReachable(false);
    app->GetGameManager().EmitSocketEvent(EmitType::startBattle);
    CommonView& common = app->GetCommonView();
    ASSERT_TRUE(common.IsInfoPopupVisible());
    // "NoInternet" is the key and "No internet" its entry in the fixture's English table, so this
    // also shows that the text was translated.
    EXPECT_EQ(common.GetParts().txtInformation->GetComponent<engine::Text>()->GetText(), "No internet");
    // A notice has nothing to decline, so the negative button stays away.
    EXPECT_FALSE(common.GetParts().objNegativeButtonParent->ActiveSelf());
    ASSERT_TRUE(common.GetParts().btnInfoPositive->GetComponent<engine::Button>()->Press());
    EXPECT_FALSE(common.IsInfoPopupVisible());
}

TEST_F(AppTest, LeavingAGameGoesThroughThePopupToPlayerEntryAndReachesThePluggedTracker) {
    Build();
    // A local, destroyed before TearDown drops the App; the nullptr set further down unplugs it in
    // time.
    RecordingTracker tracker;
    app->SetGameAnalytics(&tracker);
    app->GetViewManager().ShowAnonymousMode();
    app->GetGameManager().LeaveBattle(nullptr);
    CommonView& common = app->GetCommonView();
    // Leaving is a question, so here the negative button is shown as well.
    ASSERT_TRUE(common.GetParts().objNegativeButtonParent->ActiveSelf());
    ASSERT_TRUE(common.GetParts().btnInfoPositive->GetComponent<engine::Button>()->Press()); // "Yes"
    EXPECT_FALSE(common.IsInfoPopupVisible());
    // About 0.517 s: half a second and one frame at 60 Hz, so a step due at exactly 0.5 s gets its
    // frame too.
    Advance(0.5 + 1.0 / 60.0);
    EXPECT_EQ(tracker.events, std::vector<std::string>{"Game Exit"});
    EXPECT_EQ(app->GetViewManager().CurrentViewName(), "EnterPlayerView");

    // Unplugged, the events go nowhere without harm.
    app->SetGameAnalytics(nullptr);
    app->GetViewManager().ShowAnonymousMode();
    app->GetGameManager().LeaveBattle(nullptr);
    ASSERT_TRUE(common.GetParts().btnInfoPositive->GetComponent<engine::Button>()->Press());
    Advance(0.6);
    // Still the single event of the first exit. The second one went through the same popup and
    // added nothing to the list.
    EXPECT_EQ(tracker.events.size(), 1u);
}

TEST_F(AppTest, TheSocketAddressComesFromTheCommandLineOverTheEnvironment) {
    // The variables are handed in as a map through AppEnvironment, so the test need not change
    // those of the process.
    Build({}, {{"WHOVOTE_SOCKET_URL", "http://10.0.0.5:4000"}, {"WHOVOTE_API_URL", "http://10.0.0.5:4000/api/v1"}});
    EXPECT_EQ(app->Settings().socketUrl, "http://10.0.0.5:4000");
    EXPECT_EQ(app->Settings().apiUrl, "http://10.0.0.5:4000/api/v1");
    EXPECT_EQ(app->GetSocketHandlerManager().BuildOptions().address.toString(), "http://10.0.0.5:4000");
    EXPECT_EQ(AppSettings::Current().socketUrl, "http://10.0.0.5:4000");

    // Build constructs the new App before its assignment would destroy the old one. Without this
    // reset two Apps would overlap, and the old one could clear the singletons that the new one
    // had just set.
    app.reset();
    CommandLineOptions options;
    options.socketUrl = QStringLiteral("http://127.0.0.1:3999");
    Build(options, {{"WHOVOTE_SOCKET_URL", "http://10.0.0.5:4000"}});
    EXPECT_EQ(app->GetSocketHandlerManager().BuildOptions().address.toString(), "http://127.0.0.1:3999");
    // The player id goes with every connection.
    const auto query = app->GetSocketHandlerManager().BuildOptions().query;
    // Asserted before front() is used, which is undefined on an empty list.
    ASSERT_EQ(query.size(), 2u);
    EXPECT_EQ(query.front().first.toStdString(), "user_id");
    EXPECT_EQ(query.front().second.toStdString(), app->GetDataManager().GetCurrentPlayerID());
}

TEST_F(AppTest, TheTextsFollowTheStoredLanguageAtStart) {
    fake.preferences.SetString(PreferenceHelper::PREF_LANG_APP, "fi");
    Build();
    EXPECT_EQ(fake.localization.CurrentLanguage(), "fi");
    app->GetCommonView().ShowInfoPopup("NoInternet", "Close");
    EXPECT_EQ(app->GetCommonView().GetParts().txtInformation->GetComponent<engine::Text>()->GetText(),
              QString::fromUtf8("Ei verkkoyhteyttä"));
}

TEST_F(AppTest, LangOverridesTheLanguageForTheRunUntilThePlayerPicksOne) {
    // The stored language and the option differ on purpose, so each answer below shows which of
    // the two it came from.
    fake.preferences.SetString(PreferenceHelper::PREF_LANG_APP, "en");
    CommandLineOptions options;
    options.language = QStringLiteral("fi");
    Build(options);
    EXPECT_EQ(fake.localization.CurrentLanguage(), "fi");
    EXPECT_EQ(PreferenceHelper::GetInstance().GetLanguage(), "fi");
    // Read from the fake store and not through the helper, which answers with the language of the
    // run.
    EXPECT_EQ(fake.preferences.GetString(PreferenceHelper::PREF_LANG_APP), "en") << "nothing stored";
    // Other preferences go straight through.
    PreferenceHelper::GetInstance().SetPlayerName("Alex");
    EXPECT_EQ(fake.preferences.GetString(PreferenceHelper::PREF_PLAYER_NAME), "Alex");

    // A choice by the player ends the override: "sv" is stored, and the helper answers "sv" from
    // then on, no longer the "fi" of the run.
    PreferenceHelper::GetInstance().SetLanguage("sv");
    EXPECT_EQ(fake.preferences.GetString(PreferenceHelper::PREF_LANG_APP), "sv");
    EXPECT_EQ(PreferenceHelper::GetInstance().GetLanguage(), "sv");
}

TEST_F(AppTest, TheNoInternetWatchRunsInTheApp) {
    Build();
    app->GetViewManager().ShowLobbyView();
    fake.reachability.SetReachable(false);
    Advance(0.1);
    EXPECT_FALSE(app->GetNetworkChecker().IsNoInternetPopupVisible()) << "the lobby is not a question";
    app->GetViewManager().ShowBattleMode();
    // One frame in a question view is enough to raise the popup, while 0.1 s in the lobby raised
    // none.
    app->GetEngine().Tick(1.0 / 60.0);
    EXPECT_TRUE(app->GetNetworkChecker().IsNoInternetPopupVisible());
    // The socket dispatcher hides it through the popups port.
    app->GetPopups().HideNoInternetPopup();
    // Checked with no frame in between, as the network is still down and the battle view still up.
    EXPECT_FALSE(app->GetNetworkChecker().IsNoInternetPopupVisible());
}

// A default-made AppPopups has no overlays to pass calls on to. Getting through every call without
// a crash is the whole check, so there is nothing to compare at the end.
TEST(AppPopupsTest, CallsWithoutOverlaysAreDropped) {
    AppPopups popups;
    popups.ShowInfoPopup("NoInternet", "Close");
    popups.HideInfoPopup();
    popups.ShowLoader();
    popups.HideLoader();
    popups.ShowResultArrived();
    popups.HideResultArrived();
    popups.ShowNoInternetPopup();
    popups.HideNoInternetPopup();
    SUCCEED();
}

} // namespace

// The window's icon is the logo drawn at the size asked for (a scaled window asks for its own
// sizes, 49 px for 16 at 3×), from the smallest the window system lists to the largest, and no
// larger than that however large the ask.
TEST_F(AppTest, TheIconIsTheLogoDrawnAtEachSizeAskedFor) {
    Build();
    const QIcon icon = App::AppIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.front(), QSize(16, 16));
    EXPECT_EQ(sizes.back(), QSize(256, 256));
    for (const QSize asked : {QSize(16, 16), QSize(49, 49), QSize(256, 256)}) {
        // Alpha runs from 0 to 255. The halves are whole numbers, so for 49 px the middle sampled
        // is pixel (24, 24), and the corner sampled is the top left one.
        const QImage picture = icon.pixmap(asked).toImage();
        EXPECT_EQ(picture.size(), asked);
        // The logo's middle is ink, its corners clear.
        EXPECT_GT(qAlpha(picture.pixel(asked.width() / 2, asked.height() / 2)), 200) << asked.width();
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << asked.width();
    }
    EXPECT_EQ(icon.pixmap(QSize(790, 790)).size(), QSize(256, 256));
}
