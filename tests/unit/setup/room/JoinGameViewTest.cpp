// The room PIN screen: joining (the sixth character sends "joinBattle"; no network; a room that
// does not exist), host mode (the reveal and the lobby about 3 s later), the minimum-players
// text, back, and the reset of each showing.
#include "RoomFixture.h"

#include "app/core/PreferenceHelper.h"
#include "app/navigation/IJoinGameView.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "setup/room/JoinGameView.h"
#include "setup/room/PinFieldDisplay.h"
#include "setup/room/RoomLook.h"

using engine::Element;
using engine::InputField;
using engine::Text;
using engine::Vector2;

namespace {

// Slide-in, then the field's 0.75 s entry: the field is home and the player can type.
constexpr double ENTRY = JoinGameView::SCREEN_SLIDE_SECONDS + JoinGameView::PART_ENTRY_SECONDS + 0.02;

// Fixture for the PIN screen tests. A test calls Build(), enters through OpenJoining() or
// OpenHost(), then moves the engine's time with Advance() and reads the result from the elements,
// the roster data, the preferences and the recorded sends. The helpers look the view up at each
// call instead of keeping a pointer, because some tests drop the App and build another, which
// would leave a kept pointer dangling.
class JoinGameViewTest : public RoomFixture {
protected:
    JoinGameView* View() { return Find("JoinGameView")->GetComponent<JoinGameView>(); }
    InputField* Field() { return View()->PinField()->Field(); }
    Element* FieldElement() { return Find("JoinGameView/inputFieldGamePin"); }
    QString MinPlayersText() { return Get<Text>("JoinGameView/txtMinPlayers")->GetText(); }

    // A player who tapped Join: the PIN screen over player entry, in joining mode.
    void OpenJoining() {
        Views().ShowEnterPlayerView();
        Data().AddPlayer(Me(), OWN_NAME, OWN_URL); // player entry cleared the roster; Join adds us again
        Views().ShowJoinGameView(std::nullopt);
        Advance(ENTRY);
    }
    // The server created our room and sent its code.
    void OpenHost(const std::string& pin) {
        // No Advance here, unlike OpenJoining(): a host test starts at the very moment of the
        // showing, so it can measure the reveal from zero. The host ID is set before the screen
        // opens, so texts can be read straight after the call.
        Views().ShowLevelSelectorView();
        Data().SetHostID(Me());
        Views().ShowJoinGameView(pin);
    }
};

TEST_F(JoinGameViewTest, IsTheRegisteredPinScreenTheNavigatorDrives) {
    Build();
    ASSERT_NE(Find("JoinGameView"), nullptr);
    // The cast compares both sides as the same interface pointer. A base part of an object may
    // have a different address from the object itself.
    EXPECT_EQ(Views().GetViews().joinGame, static_cast<IJoinGameView*>(View()));
    EXPECT_FALSE(Find("JoinGameView")->ActiveSelf());
}

// The characters go in one by one, so that the state at five can be checked before the sixth
// triggers the send.
TEST_F(JoinGameViewTest, SixthCharacterSendsJoinBattleAndStoresThePin) {
    Build();
    OpenJoining();
    ASSERT_TRUE(Field()->IsFocused());
    // Typed in lower case and read back in upper case: the conversion happens on the way into the
    // field, so the code that is sent and stored is upper case too.
    for (const char* c : {"k", "7", "q", "2", "z"}) Type(QString::fromLatin1(c));
    EXPECT_EQ(Field()->GetText(), QStringLiteral("K7Q2Z"));
    EXPECT_TRUE(emitter.sent.empty()) << "five characters send nothing";

    Type(QStringLiteral("d"));
    ASSERT_EQ(emitter.sent.size(), 1u);
    // The whole message is compared as text, so the order of the keys (name, profile, room_code,
    // lang) is part of the check. A new key in the payload has to be added here.
    EXPECT_EQ(emitter.sent[0], std::string("joinBattle {\"name\":\"Ada\",\"profile\":\"") + OWN_URL +
                                   "\",\"room_code\":\"K7Q2ZD\",\"lang\":\"en\"}");
    EXPECT_EQ(Data().GetRoomPin(), "K7Q2ZD");
    // The PIN is kept in two places: DataManager for the running game and the preferences, from
    // which the lobby fills its own PIN field.
    EXPECT_EQ(PreferenceHelper::GetInstance().GetGamePin(), "K7Q2ZD");
    // A seventh key press is refused by the field: nothing more goes out.
    Type(QStringLiteral("X"));
    EXPECT_EQ(Field()->GetText(), QStringLiteral("K7Q2ZD"));
    EXPECT_EQ(emitter.sent.size(), 1u);
}

TEST_F(JoinGameViewTest, KeysTypedWhileTheFieldComesInAreThePins) {
    Build();
    // The steps of OpenJoining() are written out because that helper waits until the field is
    // home. Here the typing starts 0.05 s after the showing, while the parts are still moving.
    Views().ShowEnterPlayerView();
    Data().AddPlayer(Me(), OWN_NAME, OWN_URL);
    Views().ShowJoinGameView(std::nullopt);
    Advance(0.05);
    Type(QStringLiteral("K7Q2ZD"));
    ASSERT_EQ(emitter.sent.size(), 1u);
    EXPECT_NE(emitter.sent[0].find("\"room_code\":\"K7Q2ZD\""), std::string::npos);
}

TEST_F(JoinGameViewTest, WithoutNetworkNothingIsSentAndTheNextTrySendsAgain) {
    Build();
    OpenJoining();
    // The network goes only after the screen is open, so the refusal comes from the send and not
    // from the way in.
    fake.reachability.SetReachable(false);
    Type(QStringLiteral("ABC123"));
    EXPECT_TRUE(emitter.sent.empty());
    EXPECT_TRUE(app->GetCommonView().IsInfoPopupVisible());
    EXPECT_EQ(Field()->GetText(), QStringLiteral("ABC123")) << "the PIN stays in the field";
    // The PIN is stored even though nothing went out. Storing it does not depend on the network
    // check.
    EXPECT_EQ(Data().GetRoomPin(), "ABC123");
    EXPECT_EQ(PreferenceHelper::GetInstance().GetGamePin(), "ABC123");

    fake.reachability.SetReachable(true);
    // The field is already full, so no further character could trigger the send. The retry calls
    // the check directly and takes the PIN still standing in the field.
    View()->ValidatePin();
    ASSERT_EQ(emitter.sent.size(), 1u);
    EXPECT_NE(emitter.sent[0].find("\"room_code\":\"ABC123\""), std::string::npos);
}

TEST_F(JoinGameViewTest, RoomNotFoundShakesAndClearsTheFieldBackToItsHome) {
    Build();
    OpenJoining();
    // Taken before the refusal and checked against FIELD_Y, so the later comparisons cannot pass
    // against a position that had already moved.
    const Vector2 home = View()->OriginalPosition();
    EXPECT_EQ(home, Vector2(0, JoinGameView::FIELD_Y));
    Type(QStringLiteral("ZZZZZZ"));

    // Typing stored the PIN, so finding it empty after the event shows that the refusal cleared
    // it.
    ASSERT_EQ(Data().GetRoomPin(), "ZZZZZZ");
    SocketHandlerManager::OnRoomNotFound.Invoke();
    EXPECT_TRUE(Data().GetRoomPin().empty()) << "no rejoin of a room that does not exist";
    EXPECT_EQ(fake.sound.played, std::vector<std::string>{"wrong.wav"});
    EXPECT_EQ(fake.haptics.vibrations, 1);
    EXPECT_EQ(View()->PinField()->Colors().background, roomlook::Invalid().background);

    // The refusal runs as tilt, shake, tilt back. With a tilt of 0.25 s and a shake of 0.35 s the
    // checks fall at 0.27 s (tilted), 0.445 s (mid-shake), 0.64 s (shake over, text cleared) and
    // 0.91 s (upright again).
    Advance(JoinGameView::FIELD_TILT_SECONDS + 0.02);
    EXPECT_NEAR(FieldElement()->RotationZ(), -JoinGameView::FIELD_TILT, 1e-6);
    Advance(JoinGameView::SHAKE_SECONDS / 2);
    EXPECT_NE(FieldElement()->AnchoredPosition(), home) << "mid-shake";
    EXPECT_EQ(Field()->GetText(), QStringLiteral("ZZZZZZ"));

    Advance(JoinGameView::SHAKE_SECONDS / 2 + 0.02);
    EXPECT_TRUE(Field()->GetText().isEmpty());
    EXPECT_EQ(View()->PinField()->Colors().background, roomlook::Normal().background);
    EXPECT_EQ(FieldElement()->AnchoredPosition(), home);
    Advance(JoinGameView::FIELD_TILT_SECONDS + 0.02);
    EXPECT_NEAR(FieldElement()->RotationZ(), 0, 1e-6);

    // Ready for the next PIN.
    Type(QStringLiteral("K7Q2ZD"));
    // Two sends in all: the refused ZZZZZZ at index 0 and the new PIN at index 1. A refusal must
    // not block the next attempt.
    ASSERT_EQ(emitter.sent.size(), 2u);
    EXPECT_NE(emitter.sent[1].find("\"room_code\":\"K7Q2ZD\""), std::string::npos);
}

TEST_F(JoinGameViewTest, ARefusalKeepsTheHomeEvenWhenAShakeWasCutShort) {
    Build();
    OpenJoining();
    // The home has to be remembered from before any shake. If a refusal took the field's current
    // position as its home, the second one here would settle the field wherever the first shake
    // had left it.
    const Vector2 home = View()->OriginalPosition();
    SocketHandlerManager::OnRoomNotFound.Invoke();
    Advance(JoinGameView::FIELD_TILT_SECONDS + 0.1); // shaking, off home
    SocketHandlerManager::OnRoomNotFound.Invoke();   // a second refusal starts over
    // Long enough for one full course of tilt, shake and tilt back, counted from the second
    // refusal. The rest of the first course must not run on beside it.
    Advance(JoinGameView::FIELD_TILT_SECONDS + JoinGameView::SHAKE_SECONDS + JoinGameView::FIELD_TILT_SECONDS + 0.1);
    EXPECT_EQ(FieldElement()->AnchoredPosition(), home);
    EXPECT_NEAR(FieldElement()->RotationZ(), 0, 1e-6);
    EXPECT_EQ(fake.haptics.vibrations, 2);
}

TEST_F(JoinGameViewTest, HostModeRevealsThePinAndOpensTheLobbyAboutThreeSecondsLater) {
    Build();
    OpenHost("K7Q2ZD");
    EXPECT_TRUE(View()->IsCreatePin());
    EXPECT_EQ(PreferenceHelper::GetInstance().GetGamePin(), "K7Q2ZD");
    EXPECT_EQ(Data().GetRoomPin(), "K7Q2ZD");
    EXPECT_FALSE(Field()->Interactable());

    // Typing goes nowhere and sends nothing.
    Click("JoinGameView/inputFieldGamePin");
    // Three ways to a send are tried: a click into the field, typed characters and a direct
    // ValidatePin(). In host mode each must end without a message, since the room already exists.
    Type(QStringLiteral("ABCDEF"));
    View()->ValidatePin();
    EXPECT_TRUE(emitter.sent.empty());

    Advance(ENTRY);
    EXPECT_TRUE(Find("JoinGameView/rectPlayerPill")->ActiveSelf());
    EXPECT_TRUE(Find("JoinGameView/rectLoaderFull")->ActiveSelf());
    EXPECT_FALSE(Find("JoinGameView/imgPlaceStrips")->ActiveSelf());
    // The PIN is already stored but not yet shown. The field stays empty until both loaders have
    // run, first the full one and then the single one.
    EXPECT_TRUE(Field()->GetText().isEmpty());

    Advance(JoinGameView::LOADER_FULL_SECONDS);
    EXPECT_FALSE(Find("JoinGameView/rectLoaderFull")->ActiveSelf());
    EXPECT_TRUE(Find("JoinGameView/rectLoaderSingle")->ActiveSelf());

    Advance(JoinGameView::LOADER_SINGLE_SECONDS);
    // The reveal fills in all six characters at once. That must not count as a player completing a
    // PIN, which is why the sends are checked again below.
    EXPECT_EQ(Field()->GetText(), QStringLiteral("K7Q2ZD"));
    EXPECT_EQ(View()->PinField()->SlotText(0), QStringLiteral("K"));
    EXPECT_EQ(View()->PinField()->SlotText(5), QStringLiteral("D"));
    EXPECT_TRUE(Find("JoinGameView/imgPlaceStrips")->ActiveSelf());
    EXPECT_EQ(View()->PinField()->Colors().background, roomlook::Valid().background);
    EXPECT_EQ(fake.sound.played, std::vector<std::string>{"reveal.wav"});
    EXPECT_TRUE(emitter.sent.empty());

    // Tilt 0.25 s, shake 0.35 s, exit 0.5 s: the lobby comes at about 3 s.
    Advance(2.9 - (ENTRY + JoinGameView::LOADER_FULL_SECONDS + JoinGameView::LOADER_SINGLE_SECONDS));
    // The subtraction brings the time to 2.9 s after the showing, whatever the loader constants
    // are. The next step reaches 3.1 s, so the change to the lobby has to fall between the two.
    EXPECT_TRUE(Views().IsJoinGameViewVisible());
    Advance(0.2);
    EXPECT_FALSE(Views().IsJoinGameViewVisible());
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("LobbyView"));
}

TEST_F(JoinGameViewTest, EntryPutsEveryPartInItsPlace) {
    Build();
    OpenJoining();
    EXPECT_EQ(Find("JoinGameView/rectScreen")->AnchoredPosition().x, 0);
    EXPECT_EQ(FieldElement()->AnchoredPosition(), Vector2(0, JoinGameView::FIELD_Y));
    EXPECT_NEAR(FieldElement()->RotationZ(), 0, 1e-6);
    EXPECT_EQ(Find("JoinGameView/rectGamePin")->AnchoredPosition(), Vector2(0, JoinGameView::GAME_PIN_Y));
    // The title and the back button arrive on their own timing, so they are checked only after a
    // further TOP_BAR_SECONDS.
    Advance(JoinGameView::TOP_BAR_SECONDS + 0.02);
    EXPECT_EQ(Find("JoinGameView/rectTextTitle")->AnchoredPosition().y, JoinGameView::TITLE_Y);
    EXPECT_EQ(Find("JoinGameView/rectBtnBack")->AnchoredPosition(), JoinGameView::BACK_POSITION);
    EXPECT_FALSE(Find("JoinGameView/rectPlayerPill")->ActiveSelf()) << "the pill is the host's";
}

// One showing of the screen: who opens it, the minimum the server gave, and the text that must
// appear.
struct MinPlayersCase {
    bool host;
    int serverMinimum;
    const char* expected;
};

TEST_F(JoinGameViewTest, MinimumPlayersIsTheServersForTheHostAndThreeForAJoiner) {
    // A host sees the server's number unchanged, even 0, with no fallback to three. A joiner reads
    // three although the server said 4.
    for (const MinPlayersCase& c : {MinPlayersCase{true, 4, "You need at least 4 players"},
                                    MinPlayersCase{true, 0, "You need at least 0 players"},
                                    MinPlayersCase{false, 4, "You need at least 3 players"}}) {
        SCOPED_TRACE(c.host ? "host" : "joiner");
        Build();
        // Set before the screen opens, because the text is read right after the showing.
        Game().SetMinPlayers(c.serverMinimum);
        if (c.host) OpenHost("K7Q2ZD");
        else OpenJoining();
        EXPECT_EQ(MinPlayersText(), QString::fromUtf8(c.expected));
        app.reset();
    }
}

TEST_F(JoinGameViewTest, BackEmptiesTheRosterAndClosesTheConnectionBeforePlayerEntry) {
    Build();
    OpenJoining();
    app->GetSocketHandlerManager().OnConnectAck("sid-1");
    ASSERT_EQ(app->GetSocketHandlerManager().CurrentSID(), "sid-1");
    // A second player makes the roster two strong, so a count of 0 afterwards means that everyone
    // was removed and not just ourselves.
    Data().AddPlayer("p2", "Bo", "");
    // The back button has to finish its entry first, so that the click finds it in its place.
    Advance(JoinGameView::TOP_BAR_SECONDS + 0.02);

    Click("JoinGameView/rectBtnBack");
    EXPECT_EQ(Data().GetPlayerCount(), 0);
    EXPECT_TRUE(app->GetSocketHandlerManager().CurrentSID().empty());
    EXPECT_FALSE(Views().IsJoinGameViewVisible());
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("EnterPlayerView"));
}

TEST_F(JoinGameViewTest, EachShowingStartsFromTheReset) {
    Build();
    OpenHost("K7Q2ZD");
    // Stops early in the host's shake, with the field tilted, filled and in the valid colours.
    // Leaving at this point gives the next showing the most to reset.
    Advance(ENTRY + JoinGameView::LOADER_FULL_SECONDS + JoinGameView::LOADER_SINGLE_SECONDS +
            JoinGameView::FIELD_TILT_SECONDS + 0.05);
    ASSERT_NEAR(FieldElement()->RotationZ(), JoinGameView::FIELD_TILT, 1e-6);

    // Back to player entry and in again as a joiner.
    View()->OnCloseButtonClick();
    Data().SetHostID("someone-else");
    Data().AddPlayer(Me(), OWN_NAME, OWN_URL);
    Views().ShowJoinGameView(std::nullopt);
    EXPECT_FALSE(View()->IsCreatePin());
    EXPECT_NEAR(FieldElement()->RotationZ(), 0, 1e-6);
    EXPECT_TRUE(Field()->GetText().isEmpty());
    EXPECT_TRUE(Field()->Interactable());
    EXPECT_EQ(View()->PinField()->Colors().background, roomlook::Normal().background);
    EXPECT_FALSE(Find("JoinGameView/rectPlayerPill")->ActiveSelf());
    // Read without an Advance: the field waits one field height below its anchor, at the start of
    // its entry, and not where the last showing left it.
    EXPECT_EQ(FieldElement()->AnchoredPosition(), Vector2(0, -FieldElement()->Height()));
    // Longer than the host's whole run of about 3 s, so a lobby change left over from the
    // cancelled showing would have happened by now.
    Advance(ENTRY + 3);
    EXPECT_TRUE(Views().IsJoinGameViewVisible()) << "a joiner's PIN screen stays";
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("EnterPlayerView"));
}

TEST_F(JoinGameViewTest, ListensOnlyWhileVisible) {
    Build();
    // The events are static and can be raised with no screen open. A view that subscribed when it
    // was built, and not when it was shown, would play a sound here.
    SocketHandlerManager::OnRoomNotFound.Invoke();
    EXPECT_TRUE(fake.sound.played.empty());
    OpenJoining();
    Views().ShowLobbyView();
    SocketHandlerManager::OnRoomNotFound.Invoke();
    SocketHandlerManager::OnJoinBattle.Invoke();
    EXPECT_TRUE(fake.sound.played.empty());
}

TEST_F(JoinGameViewTest, ACorrectPinHeardWhileVisibleStoresItAndCelebrates) {
    Build();
    OpenJoining();
    Type(QStringLiteral("K7Q2ZD"));
    // Typing has already stored the PIN. It is emptied so that the check below passes only if the
    // handler stores it again.
    Data().SetRoomPin("");
    SocketHandlerManager::OnJoinBattle.Invoke();
    EXPECT_EQ(Data().GetRoomPin(), "K7Q2ZD");
    EXPECT_EQ(fake.sound.played, std::vector<std::string>{"join.wav"});
    EXPECT_EQ(View()->PinField()->Colors().background, roomlook::Valid().background);
    EXPECT_TRUE(Field()->ShouldHideSoftKeyboard());
}

} // namespace
