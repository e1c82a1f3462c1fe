// The lobby: pills as players come and go, the host's Continue at the minimum and its one start
// request per visit, leaving (and the owner leaving), rejoining, and what it shows on arrival.
#include "RoomFixture.h"

#include "app/core/PreferenceHelper.h"
#include "engine/components/Button.h"
#include "engine/components/InputField.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "setup/entry/widgets/PlayerPillData.h"
#include "setup/room/LobbyView.h"
#include "setup/room/PinFieldDisplay.h"

#include <algorithm>
#include <initializer_list>

using engine::Element;
using SocketJson = SocketHandlerManager::SocketJson;

namespace {

// Fixture for the lobby. A test opens it as host or guest, then brings players in and out, either
// by raising the lobby's events directly (Join, Leave) or through the dispatcher as the server
// would (ServerJoin). Results are read from the pills, the roster and the recorded sends.
class LobbyViewTest : public RoomFixture {
protected:
    LobbyView* View() { return Find("LobbyView")->GetComponent<LobbyView>(); }
    Element* Continue() { return Find("LobbyView/btnContinue"); }
    // Takes the parents into account as well, so a Continue inside a hidden lobby does not count
    // as shown.
    bool ContinueShown() { return Continue()->ActiveInHierarchy(); }
    // Title and close button give way to Continue and come back with it gone, so they are checked
    // as a pair.
    bool TitleAndCloseShown() {
        return Find("LobbyView/rectTextTitle")->ActiveSelf() && Find("LobbyView/btnClose")->ActiveSelf();
    }
    PlayerPillData* Pill(int i) { return View()->Pills()[size_t(i)]; }
    // The view keeps a fixed set of pills and switches the unused ones off. Only active ones are
    // counted, in pill order, which lets a test compare players and order in one step.
    std::vector<std::string> ShownNames() {
        std::vector<std::string> names;
        for (PlayerPillData* pill : View()->Pills())
            if (pill->GetElement()->ActiveSelf()) names.push_back(pill->playerName);
        return names;
    }

    // The role and the minimum are set before the lobby opens, because it decides on arrival
    // whether the host gets Continue.
    void OpenAsHost(int serverMinimum) {
        Data().SetHostID(Me());
        Game().SetMinPlayers(serverMinimum);
        Views().ShowLobbyView();
    }
    // The host's ID is only set here, not added to the roster, so a guest's lobby starts with one
    // player unless a test also joins "host".
    void OpenAsGuest(int serverMinimum) {
        Data().SetHostID("host");
        Game().SetMinPlayers(serverMinimum);
        Views().ShowLobbyView();
    }
    // Raises the event itself, so it has an effect only while the lobby is listening. Without a
    // name the player gets one from the ID: Join("b") gives "Player b".
    void Join(const std::string& id, const std::string& name = "") {
        SocketHandlerManager::OnPlayerJoin.Invoke(id, name.empty() ? "Player " + id : name, "");
    }
    void Leave(const std::string& id, bool owner = false) {
        SocketHandlerManager::OnPlayerLeft.Invoke(SocketModels::PlayerLeftData{id, owner});
    }
    // "onPlayerJoined" as the server sends it, through the dispatcher.
    void ServerJoin(const char* id, const char* name) {
        SocketJson player{{"id", id}, {"name", name}, {"profile", ""}};
        app->GetSocketHandlerManager().OnPlayerJoined(SocketJson::array({player}));
    }
    void PressContinue() { Continue()->GetComponent<engine::Button>()->Press(); }
    // Matches the whole string, so only a start request sent without parameters is counted.
    int StartRequests() {
        return int(std::count(emitter.sent.begin(), emitter.sent.end(), std::string("startBattle")));
    }
};

TEST_F(LobbyViewTest, AJoinerNeverGetsContinueAndIsToldThree) {
    Build();
    OpenAsGuest(5);
    EXPECT_EQ(Get<engine::Text>("LobbyView/txtMinPlayers")->GetText(), QStringLiteral("You need at least 3 players"));
    // With ourselves the roster grows from two to six and so passes both the three in the text and
    // the server's minimum of 5. Neither number may bring Continue to a guest.
    for (const char* id : {"b", "c", "d", "e", "f"}) {
        Join(id);
        EXPECT_FALSE(ContinueShown()) << Data().GetPlayerCount() << " players";
    }
    EXPECT_TRUE(TitleAndCloseShown());
}

TEST_F(LobbyViewTest, HostContinueComesAtTheMinimumAndGoesBelowIt) {
    Build();
    OpenAsHost(3);
    EXPECT_EQ(Get<engine::Text>("LobbyView/txtMinPlayers")->GetText(), QStringLiteral("You need at least 3 players"));
    // We count as the first player: "b" makes two, "c" makes three and reaches the minimum. Later
    // "d" makes four, and the two leaves go back to three and then to two.
    Join("b");
    EXPECT_FALSE(ContinueShown());
    Join("c");
    EXPECT_TRUE(ContinueShown());
    EXPECT_FALSE(Find("LobbyView/rectTextTitle")->ActiveSelf());
    EXPECT_FALSE(Find("LobbyView/btnClose")->ActiveSelf());
    Advance(LobbyView::CONTINUE_SECONDS + 0.02);
    EXPECT_DOUBLE_EQ(Continue()->AnchoredPosition().y, LobbyView::CONTINUE_Y);

    // Its move runs again at every later join.
    Join("d");
    // The first move had already finished above, so a tween running now was started by this join.
    EXPECT_TRUE(app->GetEngine().TweenManager().IsTweening(Continue()));

    Leave("d");
    EXPECT_TRUE(ContinueShown()) << "three are still enough";
    Leave("c");
    EXPECT_FALSE(ContinueShown());
    EXPECT_TRUE(TitleAndCloseShown());
    EXPECT_EQ(Data().GetPlayerCount(), 2);
}

// Players who joined while the lobby was hidden (during the PIN reveal) get their pills when it
// opens, and a host whose room already holds the minimum gets Continue without another join.
TEST_F(LobbyViewTest, ArrivalShowsJoinsMadeWhileHiddenAndContinueAtTheMinimum) {
    struct Case {
        int minimum;
        bool continueShown;
    };
    // Three players are in the room when the lobby opens. A minimum of 3 is met on arrival, while
    // a minimum of 4 is met only when "d" joins.
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.minimum);
        Build();
        ServerJoin("b", "Bea");
        ServerJoin("c", "Cy");
        OpenAsHost(c.minimum);
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{OWN_NAME, "Bea", "Cy"}));
        EXPECT_EQ(ContinueShown(), c.continueShown);
        // A join through the dispatcher while the lobby shows: one new pill, no double.
        ServerJoin("d", "Di");
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{OWN_NAME, "Bea", "Cy", "Di"}));
        EXPECT_TRUE(ContinueShown());
        // The same player announced twice must leave four pills, not five.
        ServerJoin("d", "Di");
        EXPECT_EQ(ShownNames().size(), 4u);
        app.reset();
    }
}

TEST_F(LobbyViewTest, ContinueSendsOneStartPerVisit) {
    Build();
    OpenAsHost(2);
    Join("b");
    ASSERT_TRUE(ContinueShown());
    PressContinue();
    // The first press uses up the visit's one request, so the second is ignored even though the
    // button was pressed just as before.
    PressContinue();
    EXPECT_EQ(StartRequests(), 1);
    EXPECT_FALSE(View()->CanStartGame());

    // A new visit arms it again.
    Views().ShowLobbyView();
    EXPECT_TRUE(View()->CanStartGame());
    // The handler is called directly on the new visit. The count of two covers both visits, one
    // request each.
    View()->OnContinueButtonClick();
    EXPECT_EQ(StartRequests(), 2);
}

TEST_F(LobbyViewTest, AContinueRefusedForNoNetworkCanBePressedAgain) {
    Build();
    OpenAsHost(2);
    Join("b");
    fake.reachability.SetReachable(false);
    PressContinue();
    EXPECT_EQ(StartRequests(), 0);
    EXPECT_TRUE(app->GetCommonView().IsInfoPopupVisible());
    // The one request per visit is used up when it goes out, not when the button is pressed.
    // Otherwise a press without a network would leave the host stuck in this visit.
    EXPECT_TRUE(View()->CanStartGame()) << "nothing went out, so the host keeps a working Continue";

    fake.reachability.SetReachable(true);
    app->GetCommonView().HideInfoPopup();
    PressContinue();
    PressContinue();
    EXPECT_EQ(StartRequests(), 1);
}

TEST_F(LobbyViewTest, ArrivalShowsTheRosterSlidingInFromOneSideAndTheStoredPin) {
    Build();
    // Added to the roster before the lobby opens, so these pills come from the arrival and not
    // from a join event.
    Data().AddPlayer("b", "Bo", "");
    Data().AddPlayer("c", "Chiara", "");
    PreferenceHelper::GetInstance().SetGamePin("K7Q2ZD");
    OpenAsGuest(3);

    EXPECT_EQ(ShownNames(), (std::vector<std::string>{OWN_NAME, "Bo", "Chiara"}));
    EXPECT_EQ(Pill(1)->playerID, "b");
    // Twelve pills, an even number: every pill comes from the left.
    for (int i = 0; i < 3; ++i) EXPECT_LT(Pill(i)->rectTransformChild->AnchoredPosition().x, 0) << i;
    Advance(PlayerPillData::ANIMATE_SECONDS + 0.02);
    // After the slide each pill's inner part rests at 0. The slide moves that child within the
    // pill.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Pill(i)->rectTransformChild->AnchoredPosition().x, 0) << i;

    auto* pin = Find("LobbyView/inputFieldGamePin")->GetComponent<PinFieldDisplay>();
    EXPECT_EQ(pin->Field()->GetText(), QStringLiteral("K7Q2ZD"));
    EXPECT_FALSE(pin->Field()->Interactable());
    Advance(LobbyView::TOP_BAR_SECONDS);
    EXPECT_DOUBLE_EQ(Find("LobbyView/rectTextTitle")->AnchoredPosition().y, LobbyView::TITLE_Y);
    EXPECT_FALSE(ContinueShown()) << "Continue waits for the next join, even at the minimum";
}

TEST_F(LobbyViewTest, AJoinOfSomeoneAlreadyHereChangesNothing) {
    Build();
    OpenAsHost(2);
    // With a minimum of 2, counting ourselves twice would give two players and bring up Continue.
    // The name in the second join is ignored as well.
    Join(Me(), "Me again");
    EXPECT_EQ(Data().GetPlayerCount(), 1);
    EXPECT_EQ(View()->VisiblePillCount(), 1);
    EXPECT_FALSE(ContinueShown());
}

// A server that announces more players than a room holds gets neither a longer roster nor
// more pills: both stop at the room size.
TEST_F(LobbyViewTest, PlayersBeyondTheRoomSizeAreLeftOutOfRosterAndPills) {
    Build();
    OpenAsGuest(3);
    // With ourselves this offers three players more than there are pills, so both limits are
    // passed.
    for (int i = 0; i < LobbyView::PILL_COUNT + 2; ++i) Join("p" + std::to_string(i));
    EXPECT_EQ(Data().GetPlayerCount(), DataManager::MAX_ROSTER);
    EXPECT_EQ(View()->VisiblePillCount(), std::min(LobbyView::PILL_COUNT, DataManager::MAX_ROSTER));
}

TEST_F(LobbyViewTest, AFullRoomScrollsUnderAFinger) {
    Build();
    OpenAsGuest(3);
    // One fewer than the pills, because our own pill takes the first place. The list is then
    // exactly full and longer than what is visible.
    for (int i = 0; i < LobbyView::PILL_COUNT - 1; ++i) Join("p" + std::to_string(i));
    Advance(1);
    Element* content = Find("LobbyView/rectPlayerListContent");
    const double before = content->AnchoredPosition().y;
    engine::Engine& engine = app->GetEngine();
    const QPointF from = engine.ScreenPointOf(Pill(6)->GetElement());
    // Screen points grow downwards, so subtracting 600 drags the finger up. Anchored positions
    // grow upwards, so the content's y has to increase.
    engine.Input().Drag(from, from - QPointF(0, 600));
    Advance(0.5);
    EXPECT_GT(content->AnchoredPosition().y, before + 100) << "dragged up, the list moves up";
}

TEST_F(LobbyViewTest, ALeaveRedrawsTheRestInRosterOrderWithoutSliding) {
    Build();
    OpenAsGuest(3);
    Join("b", "Bo");
    Join("c", "Chiara");
    Join("d", "Dev");
    // Lets the slides of the three joins finish, so a tween found after the leave could only come
    // from the redraw.
    Advance(1);
    Leave("c");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{OWN_NAME, "Bo", "Dev"}));
    // Pills are refilled, not moved: the third pill showed "c" and now shows "d", which had been
    // on the fourth.
    EXPECT_EQ(Pill(2)->playerID, "d");
    EXPECT_DOUBLE_EQ(Pill(2)->rectTransformChild->AnchoredPosition().x, 0);
    EXPECT_FALSE(app->GetEngine().TweenManager().IsTweening(Pill(2)->rectTransformChild));
    EXPECT_FALSE(app->GetCommonView().IsLoaderVisible());
    // Someone the roster does not know: nothing to remove.
    Leave("ghost");
    EXPECT_EQ(Data().GetPlayerCount(), 3);
}

TEST_F(LobbyViewTest, TheOwnerLeavingSendsEveryoneToPlayerEntry) {
    Build();
    OpenAsGuest(3);
    Join("host", "Hostess");
    Join("c");
    // The owner flag is what ends the room for everyone. A plain leave of the same player would
    // only take one pill away.
    Leave("host", true);
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("EnterPlayerView"));
    EXPECT_EQ(Data().GetPlayerCount(), 0);
    EXPECT_FALSE(Find("LobbyView")->ActiveSelf());
    EXPECT_EQ(View()->VisiblePillCount(), 0);
    // Hidden, it no longer listens.
    Join("late");
    EXPECT_EQ(Data().GetPlayerCount(), 0);
}

TEST_F(LobbyViewTest, RejoinShowsEveryoneAtOnceAndTheHostsContinue) {
    Build();
    OpenAsHost(3);
    Advance(1);
    // The payload is an array holding one object, with the users keyed by player ID. Our own entry
    // has to use Me(), or we would appear as a stranger beside ourselves.
    app->GetSocketHandlerManager().OnRejoinLobby(SocketJson::parse(
        std::string(R"([{"count":3,"users":{")") + Me() +
        R"(":{"name":"Ada","profile":""},"b":{"name":"Bo","profile":""},"c":{"name":"Chiara","profile":""}}}])"));
    EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("LobbyView"));
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{OWN_NAME, "Bo", "Chiara"}));
    for (int i = 0; i < 3; ++i) {
        // Checked without an Advance: unlike an arrival, a rejoin puts the pills in place at once
        // and starts no slide.
        EXPECT_DOUBLE_EQ(Pill(i)->rectTransformChild->AnchoredPosition().x, 0) << i;
        EXPECT_FALSE(app->GetEngine().TweenManager().IsTweening(Pill(i)->rectTransformChild)) << i;
    }
    EXPECT_TRUE(ContinueShown());
    EXPECT_FALSE(app->GetCommonView().IsLoaderVisible());
}

TEST_F(LobbyViewTest, RejoinBelowTheMinimumKeepsTheTitle) {
    Build();
    OpenAsHost(3);
    // Raised directly, with no roster from the server, so only we are in the room and the minimum
    // of 3 is not met.
    SocketHandlerManager::OnLobbyRejoin.Invoke();
    EXPECT_FALSE(ContinueShown());
    EXPECT_TRUE(TitleAndCloseShown());
}

// One way of leaving: whether the network is there when Yes is pressed, and whether "leaveBattle"
// must then go out. The name labels the round in a failure.
struct LeaveCase {
    const char* name;
    bool online;
    bool sent;
};

TEST_F(LobbyViewTest, CloseAsksThenLeavesHalfASecondLater) {
    for (const LeaveCase& c : {LeaveCase{"online", true, true}, LeaveCase{"offline", false, false}}) {
        SCOPED_TRACE(c.name);
        emitter.sent.clear();
        Build();
        OpenAsGuest(3);
        Click("LobbyView/btnClose");
        CommonView& popups = app->GetCommonView();
        ASSERT_TRUE(popups.IsInfoPopupVisible());
        popups.GetParts().btnInfoNegative->GetComponent<engine::Button>()->Press();
        EXPECT_FALSE(popups.IsInfoPopupVisible()) << "No stays";
        EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("LobbyView"));

        Click("LobbyView/btnClose");
        // Switched between question and answer, so the popup opens in both rounds and only the
        // leaving itself meets the missing network.
        fake.reachability.SetReachable(c.online);
        popups.GetParts().btnInfoPositive->GetComponent<engine::Button>()->Press();
        EXPECT_EQ(std::count(emitter.sent.begin(), emitter.sent.end(), std::string("leaveBattle")), c.sent ? 1 : 0);
        // The two steps bracket the wait: 0.05 s before its end the lobby still shows, and 0.05 s
        // after it player entry is up. That holds offline too, so a player can leave without a
        // connection.
        Advance(LobbyView::LEAVE_WAIT - 0.05);
        EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("LobbyView"));
        Advance(0.1);
        EXPECT_EQ(Views().CurrentViewName(), QStringLiteral("EnterPlayerView"));
        fake.reachability.SetReachable(true);
        app.reset();
    }
}

TEST_F(LobbyViewTest, ArrivalSwitchesTheTextsToTheStoredLanguage) {
    Build();
    // The language in use and the stored one are made to differ, so the German text can only come
    // from the switch on arrival.
    fake.localization.SetCurrentLanguage("en");
    fake.preferences.SetString("PREF_LANG_APP", "de");
    OpenAsGuest(3);
    EXPECT_EQ(fake.localization.CurrentLanguage(), "de");
    EXPECT_EQ(Get<engine::Text>("LobbyView/txtMinPlayers")->GetText(), QStringLiteral("Mindestens 3 Spieler"));
}


// ---- Removing a player and a new host ----------------------------------------------------------

class LobbyRemovalTest : public LobbyViewTest {
protected:
    // A held press on the pill through the input path, as a finger does it.
    void HoldPill(int i) {
        engine::Engine& e = app->GetEngine();
        const QPointF at = e.ScreenPointOf(Pill(i)->GetElement());
        e.Input().PointerDown(at);
        Advance(engine::InputSystem::LONG_PRESS_SECONDS + 0.1);
        e.Input().PointerUp(at);
    }
    void RightClickPill(int i) {
        engine::Engine& e = app->GetEngine();
        e.Input().SecondaryClick(e.ScreenPointOf(Pill(i)->GetElement()));
    }
    QString PopupText() {
        return app->GetCommonView().GetParts().txtInformation->GetComponent<engine::Text>()->GetText();
    }
    // Compares only the start of each message and returns it whole, so a test can also check which
    // player was named.
    std::vector<std::string> Kicks() {
        std::vector<std::string> out;
        for (const auto& s : emitter.sent)
            if (s.rfind("kickPlayer", 0) == 0) out.push_back(s);
        return out;
    }
};

TEST_F(LobbyRemovalTest, TheHostHoldsAPillConfirmsAndTheServerIsAsked) {
    Build();
    OpenAsHost(3);
    Join("b", "Bea");
    Join("c", "Cy");
    Advance(1);
    CommonView& popups = app->GetCommonView();

    // "No" keeps everyone.
    HoldPill(1);
    // Pill 0 is the host's own, so pill 1 is Bea and pill 2 is Cy. The name in the question shows
    // that the right pill was hit.
    ASSERT_TRUE(popups.IsInfoPopupVisible());
    EXPECT_EQ(PopupText(), QStringLiteral("Remove Bea?"));
    popups.GetParts().btnInfoNegative->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(popups.IsInfoPopupVisible());
    EXPECT_TRUE(Kicks().empty());

    // "Yes" asks the server; the pill stays until its "playerLeft" comes back.
    RightClickPill(2);
    ASSERT_TRUE(popups.IsInfoPopupVisible());
    EXPECT_EQ(PopupText(), QStringLiteral("Remove Cy?"));
    popups.GetParts().btnInfoPositive->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(popups.IsInfoPopupVisible());
    // The request carries the player's ID, not the name shown in the question, and there is just
    // one: the earlier No sent nothing.
    EXPECT_EQ(Kicks(), std::vector<std::string>{R"(kickPlayer {"userId":"c"})"});
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{OWN_NAME, "Bea", "Cy"}));
    Leave("c");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{OWN_NAME, "Bea"}));
    // Two of the three needed players are left, so the leave takes Continue away as any other
    // leave does.
    EXPECT_FALSE(ContinueShown()) << "below the minimum again";
}

TEST_F(LobbyRemovalTest, TheHostCannotRemoveItself) {
    Build();
    OpenAsHost(3);
    Join("b", "Bea");
    Advance(1);
    HoldPill(0); // the host's own pill
    // Both gestures are tried on our own pill. The popup must not even open, so there is nothing
    // to confirm by mistake.
    RightClickPill(0);
    EXPECT_FALSE(app->GetCommonView().IsInfoPopupVisible());
}

TEST_F(LobbyRemovalTest, AGuestCannotRemoveAnyone) {
    Build();
    OpenAsGuest(3);
    Join("b", "Bea");
    Advance(1);
    // This is Bea's pill and not our own, so the refusal comes from being a guest and not from the
    // rule about one's own pill.
    HoldPill(1);
    RightClickPill(1);
    EXPECT_FALSE(app->GetCommonView().IsInfoPopupVisible());
    EXPECT_TRUE(Kicks().empty());
}

TEST_F(LobbyRemovalTest, AShortPressOrADragOverThePillsRemovesNobody) {
    Build();
    OpenAsHost(3);
    for (const char* id : {"b", "c", "d"}) Join(id);
    Advance(1);
    engine::Engine& e = app->GetEngine();
    e.Input().Click(e.ScreenPointOf(Pill(1)->GetElement()));
    const QPointF at = e.ScreenPointOf(Pill(2)->GetElement());
    e.Input().PointerDown(at);
    e.Input().PointerMove(at + QPointF(0, -60));
    // The finger stays down for a second after moving 60 up. Time alone must not make it a long
    // press once it has become a drag.
    Advance(1);
    e.Input().PointerUp(at + QPointF(0, -120));
    Advance(0.1);
    EXPECT_FALSE(app->GetCommonView().IsInfoPopupVisible());
}

TEST_F(LobbyRemovalTest, AGuestHandedTheHostRoleGetsTheHostsPartAtOnce) {
    Build();
    OpenAsGuest(3);
    Join("b", "Bea");
    Join("c", "Cy");
    EXPECT_FALSE(ContinueShown());
    // The event carries no ID, so the new host has to be in DataManager before it is raised. The
    // lobby then works out the role from there.
    Data().SetHostID(Me());
    SocketHandlerManager::OnHostChanged.Invoke();
    EXPECT_TRUE(ContinueShown()) << "the room already holds the server's minimum";
    EXPECT_EQ(View()->MinPlayer(), 3);
    Advance(1);
    HoldPill(1);
    EXPECT_TRUE(app->GetCommonView().IsInfoPopupVisible()) << "and may remove players";
    app->GetCommonView().HideInfoPopup();

    // Handed on again: back to a guest's lobby.
    Data().SetHostID("b");
    SocketHandlerManager::OnHostChanged.Invoke();
    EXPECT_FALSE(ContinueShown());
    // Losing the role restores title and close button as well, without anyone joining or leaving.
    EXPECT_TRUE(TitleAndCloseShown());
}

} // namespace
