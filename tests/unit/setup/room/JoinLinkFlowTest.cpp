// A room's link (--join) through the real entry and PIN screens: a good link points the run at
// its server and goes from entry into the room, sending the join once the connection is up; a
// bad one is explained in a popup and changes nothing.
#include "QtTestApp.h"
#include "app/App.h"
#include "app/core/PreferenceHelper.h"
#include "app/navigation/ViewManager.h"
#include "app/navigation/ViewRegistry.h"
#include "app/popups/CommonView.h"
#include "engine/Engine.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "platform/fakes/FakePlatform.h"
#include "setup/entry/EnterPlayerView.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/ports/ISocketEmitter.h"

#include <gtest/gtest.h>
#include <memory>

// Declared outside the unnamed namespace on purpose. Inside it they would be new functions local
// to this file, and the calls in SetUp() would find no definition.
void RegisterEntryViews();
void RegisterRoomViews();

namespace {

// The server the run starts with, handed to the App through its environment. A good link replaces
// it in the settings, while a bad one must leave exactly this value.
constexpr const char* FILE_SERVER = "http://127.0.0.1:9";

// Stands in for the socket and keeps each message as one string: the event name, then a space and
// the JSON if there are parameters. An event without parameters is stored as its bare name.
class Recorder : public ISocketEmitter {
public:
    void EmitDataOnRoot(EmitType eventName, const std::optional<nlohmann::ordered_json>& params) override {
        sent.push_back(std::string(ToEventName(eventName)) + (params ? " " + params->dump() : ""));
    }
    std::vector<std::string> sent;
};

// Fixture that starts the App from a link. Store() comes before Build(), because Build() ends by
// opening player entry, which acts on the stored name and picture. After that a test moves time
// with Advance() and plays the server's part with OnConnectAck().
class JoinLinkFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        // The registry is shared by the whole process, so it is emptied before the entry and room
        // screens are registered, and again in TearDown().
        ViewRegistry::Clear();
        RegisterEntryViews();
        RegisterRoomViews();
        fake.localization.SetTable("en", {{"JOIN_LINK_NOT_A_LINK", "not a room link"},
                                          {"JOIN_LINK_BAD_PIN", "bad PIN"},
                                          {"JOIN_LINK_BAD_SERVER", "bad server"},
                                          {"Close", "Close"}});
        fake.preferences.SetString("PREF_LANG_APP", "en");
        fake.reachability.SetReachable(true);
    }
    void TearDown() override {
        // The App goes first, while the registry and the screen settings it was built on are still
        // in place.
        app.reset();
        ViewRegistry::Clear();
        engine::Screen::Reset();
    }

    void Store(const std::string& name, const std::string& picture) {
        fake.preferences.SetString(PreferenceHelper::PREF_PLAYER_NAME, name);
        fake.preferences.SetString(PreferenceHelper::PREF_PLAYER_PFP_URL, picture);
    }

    // The App as `whovote --join link` builds it, on player entry.
    void Build(const std::string& link) {
        CommandLineOptions options;
        options.headless = true;
        options.joinLink = QString::fromStdString(link);
        AppEnvironment env;
        env.platform = fake.Bundle();
        env.wallClock = std::make_unique<engine::ManualWallClock>();
        env.environment = std::map<std::string, std::string>{{"WHOVOTE_SOCKET_URL", FILE_SERVER}};
        app = std::make_unique<App>(options, std::move(env));
        app->Boot();
        // Set after Boot() and before player entry opens, so that the game's messages end up in
        // the recorder and the network state comes from the fake.
        GameManager::Services game;
        game.reachability = &fake.reachability;
        game.popups = &app->GetPopups();
        game.socket = &emitter;
        game.navigation = &app->GetViewManager();
        app->GetGameManager().SetServices(game);
        app->GetViewManager().ShowEnterPlayerView();
    }

    void Advance(double seconds) { app->GetEngine().Advance(seconds); }
    EnterPlayerView* Entry() { return EnterPlayerView::Instance; }
    bool OnPinScreen() { return app->GetViewManager().IsJoinGameViewVisible(); }
    QString PinText() {
        return app->GetEngine().Find(u"JoinGameView/inputFieldGamePin")->GetComponent<engine::InputField>()->GetText();
    }
    QString InfoText() {
        return app->GetCommonView().GetParts().txtInformation->GetComponent<engine::Text>()->GetText();
    }

    platform::FakePlatform fake;
    Recorder emitter;
    // Declared last, so it is destroyed before the fake platform and the recorder, to which the
    // game holds plain pointers.
    std::unique_ptr<App> app;
};

TEST_F(JoinLinkFlowTest, AReturningPlayerGoesFromEntryIntoTheRoomOnceConnected) {
    Store("Ada", "https://pics.example/ada.png");
    // The PIN is given in lower case and kept in upper case. The server part sets both addresses:
    // the socket gets it as it stands, and the API address adds /api/v1.
    Build("whovote://join/k7q2zd?server=http://192.168.1.20:3000");
    EXPECT_EQ(app->Settings().socketUrl, "http://192.168.1.20:3000");
    EXPECT_EQ(app->Settings().apiUrl, "http://192.168.1.20:3000/api/v1");
    EXPECT_EQ(app->PendingJoinPin(), "K7Q2ZD");

    Advance(1.5);
    ASSERT_TRUE(OnPinScreen()) << "a name and a picture are there: no Continue to press";
    EXPECT_FALSE(Entry()->IsChoicePhase());
    // Gives the PIN screen time to finish its entry, so an empty field now means that it is
    // waiting for the connection and not for an animation.
    Advance(1.0);
    EXPECT_TRUE(emitter.sent.empty()) << "nothing is sent before the server has acknowledged the connection";
    EXPECT_TRUE(PinText().isEmpty());

    app->GetSocketHandlerManager().OnConnectAck("sid-1");
    Advance(0.1);
    EXPECT_EQ(PinText(), "K7Q2ZD");
    ASSERT_EQ(emitter.sent.size(), 1u);
    EXPECT_NE(emitter.sent[0].find("joinBattle"), std::string::npos);
    EXPECT_NE(emitter.sent[0].find("\"room_code\":\"K7Q2ZD\""), std::string::npos);
    EXPECT_NE(emitter.sent[0].find("\"name\":\"Ada\""), std::string::npos);
    EXPECT_TRUE(app->PendingJoinPin().empty()) << "the link is used once";

    // Back and Join again: the player types this time.
    app->GetViewManager().ShowEnterPlayerView();
    // Longer than the 1.5 s after which the link opened the PIN screen the first time. A link that
    // was still pending would have done so again.
    Advance(2.0);
    EXPECT_FALSE(OnPinScreen());
}

TEST_F(JoinLinkFlowTest, AFreshPlayerPressesContinueAndSkipsTheChoice) {
    // Only the name is missing, and that alone must keep the player on entry. The link is in the
    // web form this time, with the PIN as the last part of the path.
    Store("", "https://pics.example/ada.png");
    Build("http://192.168.1.20:3000/join/K7Q2ZD");
    Advance(2.0);
    EXPECT_FALSE(OnPinScreen()) << "no name yet";
    Entry()->inputPlayerName->SetText(QStringLiteral("Bo"));
    Entry()->OnPlayerInputSubmit();
    Advance(1.0);
    EXPECT_TRUE(OnPinScreen());
    EXPECT_EQ(PreferenceHelper::GetInstance().GetPlayerName(), "Bo");
    app->GetSocketHandlerManager().OnConnectAck("sid-1");
    Advance(0.1);
    ASSERT_EQ(emitter.sent.size(), 1u);
    EXPECT_NE(emitter.sent[0].find("\"room_code\":\"K7Q2ZD\""), std::string::npos);
}

TEST_F(JoinLinkFlowTest, ABadLinkIsExplainedAndChangesNothing) {
    // One case for each way to fail: an address that is no room link, a PIN of four characters, a
    // server with a scheme other than http, and a server address with a user name and password in
    // it.
    const struct {
        const char* link;
        const char* text;
    } cases[] = {
        {"https://example.org/", "not a room link"},
        {"whovote://join/K7Q2?server=http://192.168.1.20:3000", "bad PIN"},
        {"whovote://join/K7Q2ZD?server=file:///etc/passwd", "bad server"},
        {"whovote://join/K7Q2ZD?server=http://eve:pw@192.168.1.20:3000", "bad server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Name and picture are both stored, so a good link would go straight to the PIN screen.
        // Still being on entry after 1.5 s therefore comes from the link alone.
        Store("Ada", "https://pics.example/ada.png");
        // The recorder outlives the App of each round, so its list is emptied by hand.
        emitter.sent.clear();
        Build(c.link);
        EXPECT_EQ(app->Settings().socketUrl, FILE_SERVER);
        EXPECT_TRUE(app->PendingJoinPin().empty());
        Advance(1.5);
        EXPECT_TRUE(app->GetCommonView().IsInfoPopupVisible());
        EXPECT_EQ(InfoText(), QString::fromLatin1(c.text));
        EXPECT_FALSE(OnPinScreen());
        // The popup closes and entry works as ever.
        app->GetCommonView().HideInfoPopup();
        Entry()->OnPlayerInputSubmit();
        Advance(1.0);
        // The choice phase is what a pending link skips. Reaching it shows that no part of the bad
        // link was kept.
        EXPECT_TRUE(Entry()->IsChoicePhase());
        // Shown once: entry again raises nothing.
        app->GetViewManager().ShowEnterPlayerView();
        Advance(0.5);
        EXPECT_FALSE(app->GetCommonView().IsInfoPopupVisible());
        EXPECT_TRUE(emitter.sent.empty());
        app.reset();
    }
}

} // namespace
