// The room's QR code on the host's PIN screen and lobby: which link it holds (the server's
// "joinLink", else one made from the socket server), who sees it, and what is not taken.
#include "RoomFixture.h"

#include "app/core/PreferenceHelper.h"
#include "setup/room/RoomQrCode.h"

using SocketJson = SocketHandlerManager::SocketJson;

namespace {

class RoomQrCodeTest : public RoomFixture {
protected:
    SocketHandlerManager& Socket() { return app->GetSocketHandlerManager(); }
    RoomQrCode* LobbyCode() { return Find("LobbyView/rectColumn/rectQrCode")->GetComponent<RoomQrCode>(); }
    bool LobbyCodeShown() { return Find("LobbyView/rectColumn/rectQrCode/imgQrCode")->ActiveInHierarchy(); }
    void OpenLobby(bool host) {
        Data().SetHostID(host ? Me() : std::string("host"));
        PreferenceHelper::GetInstance().SetGamePin("K7Q2ZD");
        Views().ShowLobbyView();
        Advance(0.1);
    }
};

TEST_F(RoomQrCodeTest, TheHostsLobbyShowsTheRoomLinkAndAGuestsDoesNot) {
    Build();
    OpenLobby(true);
    EXPECT_TRUE(LobbyCodeShown());
    // No link from the server: the web form on the socket server the game uses.
    EXPECT_EQ(LobbyCode()->Link(), "http://127.0.0.1:3000/join/K7Q2ZD");

    Views().ShowEnterPlayerView();
    Data().AddPlayer(Me(), OWN_NAME, OWN_URL);
    OpenLobby(false);
    EXPECT_FALSE(Find("LobbyView/rectColumn/rectQrCode")->ActiveSelf());
}

TEST_F(RoomQrCodeTest, TheServersLinkReplacesTheMadeOneOnlyWhenItIsALinkOfThisRoom) {
    Build();
    OpenLobby(true);
    const std::string made = LobbyCode()->Link();
    const char* refused[] = {
        R"(["http://192.168.1.20:3000/join/K7Q2ZD"])",
        R"([{"pin":"K7Q2ZD"}])",
        R"([{"pin":"K7Q2ZD","url":7}])",
        R"([{"pin":"K7Q2ZD","url":"http://192.168.1.20:3000/join/OTHER1"}])",
        R"([{"pin":"K7Q2ZD","url":"whovote://join/K7Q2ZD?server=http://192.168.1.20:3000"}])",
        R"x([{"pin":"K7Q2ZD","url":"javascript:alert(1)"}])x",
        R"([{"pin":"K7Q2ZD","url":"http://eve:pw@192.168.1.20:3000/join/K7Q2ZD"}])",
        R"([])",
    };
    for (const char* payload : refused) {
        Socket().OnJoinLinkEvent(SocketJson::parse(payload));
        EXPECT_EQ(LobbyCode()->Link(), made) << payload;
        EXPECT_TRUE(Socket().RoomLinkUrl().empty()) << payload;
    }
    Socket().OnJoinLinkEvent(SocketJson::parse(R"([{"pin":"K7Q2ZD","url":"http://192.168.1.20:3000/join/K7Q2ZD"}])"));
    EXPECT_EQ(LobbyCode()->Link(), "http://192.168.1.20:3000/join/K7Q2ZD");
    // A later visit keeps it; leaving the room forgets it.
    Views().ShowLobbyView();
    EXPECT_EQ(LobbyCode()->Link(), "http://192.168.1.20:3000/join/K7Q2ZD");
    Socket().DisconnectRootAndCloseSocket();
    EXPECT_TRUE(Socket().RoomLinkUrl().empty());
}

TEST_F(RoomQrCodeTest, ThePinScreenShowsTheCodeWithThePin) {
    Build();
    Views().ShowThemeSelectorView();
    Data().SetHostID(Me());
    Socket().OnCreateBattle(SocketJson::parse(R"(["K7Q2ZD"])"));
    Socket().OnJoinLinkEvent(SocketJson::parse(R"([{"pin":"K7Q2ZD","url":"http://10.1.2.3:3000/join/K7Q2ZD"}])"));
    auto* code = Find("JoinGameView/rectScreen/rectColumn/rectQrCode")->GetComponent<RoomQrCode>();
    ASSERT_NE(code, nullptr);
    Advance(1.0);
    EXPECT_TRUE(code->Link().empty()) << "the code comes with the PIN, not before";
    Advance(1.2);
    EXPECT_EQ(code->Link(), "http://10.1.2.3:3000/join/K7Q2ZD");
    EXPECT_TRUE(code->GetElement()->ActiveInHierarchy());
}

TEST_F(RoomQrCodeTest, TheSvgHoldsTheCodeOrNothing) {
    const QByteArray svg = RoomQrCode::Svg("http://10.1.2.3:3000/join/K7Q2ZD");
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_TRUE(svg.startsWith("<svg"));
    EXPECT_TRUE(svg.contains("fill=\"#FFFFFF\"")) << "a white card under the modules";
    // A version-3 code is 29 modules; with the quiet zone on both sides 37.
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 37 37\""));
    // More than a QR code holds at this error correction.
    EXPECT_TRUE(RoomQrCode::Svg(std::string(3000, 'a')).isEmpty());
}

} // namespace
