// The room screens behind the real dispatcher: the server's "createBattle", "joinBattle",
// "errorRoomNotFound", "onPlayerJoined" and "playerLeft" as the connection hands them over.
#include "RoomFixture.h"

#include "app/core/PreferenceHelper.h"
#include "engine/components/InputField.h"
#include "setup/room/JoinGameView.h"
#include "setup/room/LobbyView.h"
#include "setup/room/PinFieldDisplay.h"

using SocketJson = SocketHandlerManager::SocketJson;

namespace {

// Messages go straight into the socket handler's methods, so no connection is needed, and what the
// app sends out is read from emitter.sent.
class RoomFlowTest : public RoomFixture {
protected:
    SocketHandlerManager& Socket() { return app->GetSocketHandlerManager(); }
    LobbyView* Lobby() { return Find("LobbyView")->GetComponent<LobbyView>(); }
};

TEST_F(RoomFlowTest, HostFromCreatedRoomToLobbyWithAGuest) {
    Build();
    Views().ShowThemeSelectorView();
    // The host is set before the room is created, as choosing a theme would do.
    Data().SetHostID(Me());
    Socket().OnConnectData(SocketJson::parse("[2]"));
    Socket().OnCreateBattle(SocketJson::parse(R"(["K7Q2ZD"])"));
    EXPECT_TRUE(Views().IsJoinGameViewVisible());
    EXPECT_EQ(PreferenceHelper::GetInstance().GetGamePin(), "K7Q2ZD");
    // The pin is shown on the join screen first; the lobby follows by itself within this time.
    Advance(3.1);
    ASSERT_EQ(Views().CurrentViewName(), QStringLiteral("LobbyView"));
    EXPECT_FALSE(Views().IsJoinGameViewVisible());

    Socket().OnPlayerJoined(SocketJson::parse(R"([{"id":"b","name":"Bo","profile":""}])"));
    EXPECT_EQ(Lobby()->VisiblePillCount(), 2);
    EXPECT_TRUE(Find("LobbyView/btnContinue")->ActiveSelf());
    Lobby()->OnContinueButtonClick();
    // Comparing the whole list also shows that nothing else was sent on the way here.
    EXPECT_EQ(emitter.sent, std::vector<std::string>{"startBattle"});

    Socket().OnPlayerLeftEvent(SocketJson::parse(R"([{"leftUser":"b","isOwner":false}])"));
    // With the guest gone the host is alone again, and Continue disappears.
    EXPECT_EQ(Lobby()->VisiblePillCount(), 1);
    EXPECT_FALSE(Find("LobbyView/btnContinue")->ActiveSelf());
}

TEST_F(RoomFlowTest, JoinerTypesAWrongPinThenTheRightOne) {
    Build();
    Views().ShowEnterPlayerView();
    Data().AddPlayer(Me(), OWN_NAME, OWN_URL);
    Views().ShowJoinGameView(std::nullopt);
    Advance(1.3);
    app->GetEngine().Input().TypeText(QStringLiteral("AAAAAA"));
    Socket().OnErrorRoomNotFound();
    Advance(1);
    auto* field = Find("JoinGameView/inputFieldGamePin")->GetComponent<engine::InputField>();
    // The wrong pin is cleared by the error, so the next one is typed into an empty field.
    EXPECT_TRUE(field->GetText().isEmpty());

    app->GetEngine().Input().TypeText(QStringLiteral("K7Q2ZD"));
    // One message per pin: typing the sixth character is enough to send it, with no button
    // pressed.
    ASSERT_EQ(emitter.sent.size(), 2u);
    // The own id is inserted between the two raw strings as a key of "users"; the quotes around it
    // are the last and first characters of those strings.
    Socket().OnJoinBattleEvent(SocketJson::parse(
        std::string(R"([{"count":2,"users":{"host":{"name":"Hostess","profile":""},")") + Me() +
        R"(":{"name":"Ada","profile":""}}}])"));
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("LobbyView"));
    EXPECT_FALSE(Views().IsJoinGameViewVisible());
    // The reply carries no pin, so the stored one must come from what was typed.
    EXPECT_EQ(Data().GetRoomPin(), "K7Q2ZD");
    EXPECT_EQ(Lobby()->VisiblePillCount(), 2);
    auto* pin = Find("LobbyView/inputFieldGamePin")->GetComponent<PinFieldDisplay>();
    EXPECT_EQ(pin->SlotText(0), QStringLiteral("K"));
    EXPECT_EQ(pin->SlotText(5), QStringLiteral("D"));
}

} // namespace
