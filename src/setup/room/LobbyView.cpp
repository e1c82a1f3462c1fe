/*
 * Shows a room's players as a scrolling list of pills, with the stored PIN and, for the host, a QR
 * code, and lets the host start the battle once enough players are in. Create builds the hidden
 * screen once, and OnEnable resets it from DataManager's roster at each showing. While it is
 * visible, socket events keep the pills in step: a join fills the first free pill, a departure or
 * a rejoin redraws them from the roster. ApplyHostRole sets _minPlayer, so it has to run before
 * the player count is compared with it.
 */
#include "setup/room/LobbyView.h"

#include "app/App.h"
#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/InputField.h"
#include "engine/components/LongPress.h"
#include "engine/components/RectMask.h"
#include "engine/components/ScrollRect.h"
#include "engine/components/Text.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "net/protocol/SocketPayloads.h"
#include "platform/ILocalization.h"
#include "platform/IReachability.h"
#include "setup/entry/widgets/PlayerPillData.h"
#include "setup/room/PinFieldDisplay.h"
#include "setup/room/RoomQrCode.h"
#include "setup/room/RoomLook.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/ports/IPopups.h"

#include <algorithm>

using namespace engine;
using design::UiKit;

namespace {

// The TERM_ strings are keys for LocalizedText; the TEXT_ and BUTTON_ strings below go to the
// popups as they stand.
constexpr const char* TERM_MIN_PLAYERS = "MIN_PLAYERS";
constexpr const char* TERM_TITLE = "LOBBY_TITLE";
constexpr const char* TERM_GAME_PIN = "GAME_PIN";
constexpr const char* TERM_HINT_HOST = "LOBBY_HINT_HOST";
constexpr const char* TERM_HINT_GUEST = "LOBBY_HINT_GUEST";
constexpr const char* TERM_CONTINUE = "Continue";
constexpr const char* TEXT_EXIT = "Do you want to exit";
constexpr const char* BUTTON_YES = "Yes";
constexpr const char* BUTTON_NO = "No";
constexpr const char* TEXT_KICK = "KICK_CONFIRM";

// Shared by the drop of the title and of the Continue button, which take turns at the top of the
// column and so move alike.
constexpr double ELASTIC_AMPLITUDE = 0.25;
constexpr double ELASTIC_PERIOD = 1;

// The look, in the column's units from its top.
constexpr double TITLE_WIDTH = 900;
constexpr double TITLE_HEIGHT = 170;
// Equal to JoinGameView's BACK_POSITION; changing one alone makes the corner button jump between
// the two screens.
constexpr engine::Vector2 CLOSE_POSITION{81, -168};
constexpr double PIN_LABEL_Y = -290;
constexpr double PIN_FIELD_Y = -480;
constexpr double PIN_FIELD_SCALE = 0.8;
constexpr double HINT_Y = -670;
constexpr double MIN_PLAYERS_Y = -750;
constexpr double LINE_HEIGHT = 80;
// A distance down from the column's top, hence positive, unlike the negative y values above; the
// same goes for QR_TOP.
constexpr double LIST_TOP = 830;
// The host's QR code of the room sits under the PIN; the lines and the list move down for it.
constexpr double QR_SIZE = 520;
constexpr double QR_TOP = 620;
// How far the lines and the list move down for the code: 520 + 40 = 560 plus the caption's height.
// The list then starts at 830 + 560 = 1390 plus the caption, and the hint goes from -670 to -1230
// less the caption.
constexpr double QR_BLOCK = QR_SIZE + RoomQrCode::CAPTION_HEIGHT + 40;
constexpr double PILL_GAP = 20;

// For the log line in OnEnable only. The switch has no default, so a compiler that checks enum
// switches can point out a state added later; a value outside the three gives "?".
const char* GameStateName(GameState state) {
    switch (state) {
    case GameState::Menu: return "Menu";
    case GameState::Game: return "Game";
    case GameState::Finish: return "Finish";
    }
    return "?";
}

// Compares the pill's playerID with this phone's player, so it has to follow SetPlayerDetails. The
// result is passed on whether true or false, because pills are reused for different players.
void MarkOwn(PlayerPillData* pill) {
    const DataManager* data = DataManager::Instance;
    roomlook::MarkOwnAvatar(pill->imgPlayerPfp ? pill->imgPlayerPfp->GetElement() : nullptr,
                            data && pill->playerID == data->GetCurrentPlayerID());
}

// Null while there is no App, so callers check it. The popup callbacks ask again instead of
// keeping the pointer from when the popup was opened.
IPopups* Popups() { return App::Instance() ? &App::Instance()->GetPopups() : nullptr; }

// Adds an empty one-line label across the column, a margin free on both sides, with `y` measured
// from the column's top. The caller supplies the text through LocalizedText.
Element* AddLine(Element* parent, const QString& name, double y, double size, const QColor& color) {
    Element* line = UiKit::Label(parent, name, QString(), size, color);
    line->SetAnchors({0, 1}, {1, 1});
    line->SetSizeDelta({-2 * design::margin, LINE_HEIGHT});
    line->SetAnchoredPosition({0, y});
    auto* text = line->GetComponent<Text>();
    text->SetWrap(false);
    text->SetMinFontSize(design::type::caption * 0.85);
    text->SetRaycastTarget(false);
    return line;
}

} // namespace

// The root is hidden before the component is added, and Build runs before the view is handed out:
// OnEnable uses the parts without null checks, so they have to exist before the first showing.
LobbyView* LobbyView::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("LobbyView"));
    root->Stretch();
    root->SetActive(false);
    auto* view = root->AddComponent<LobbyView>();
    view->Build();
    return view;
}

// ---------------------------------------------------------------------------------------------
// Building

void LobbyView::Build() {
    Element* root = GetElement();
    UiKit::Background(root);
    rectColumn = roomlook::MakeColumn(root, QStringLiteral("rectColumn"));

    rectTextTitle = UiKit::Title(rectColumn, QStringLiteral("rectTextTitle"), QString());
    rectTextTitle->Place({0.5, 1}, {0, TITLE_Y}, {TITLE_WIDTH, TITLE_HEIGHT});
    rectTextTitle->SetPivot({0.5, 0.5});
    rectTextTitle->GetComponent<Text>()->SetWrap(false);
    rectTextTitle->GetComponent<Text>()->SetRaycastTarget(false);
    LocalizedText::Attach(rectTextTitle, TERM_TITLE);

    btnClose = roomlook::MakeIconButton(rectColumn, QStringLiteral("btnClose"), "ui/icon-close");
    btnClose->SetAnchor({0, 1});
    btnClose->SetAnchoredPosition(CLOSE_POSITION);
    // _bindings holds the connections to the screen's own widgets. They are made once here and
    // OnDisable leaves them alone, unlike _subscriptions, which is refilled at each showing.
    _bindings += btnClose->GetComponent<Button>()->OnClick.Subscribe([this] { OnCloseButtonClick(); });

    btnContinue = UiKit::MakeButton(rectColumn, QStringLiteral("btnContinue"), QString());
    btnContinue->SetAnchors({0, 1}, {1, 1});
    btnContinue->SetSizeDelta({-2 * design::margin, design::buttonHeight});
    // Starts one button height above its place at the top edge and hidden; ShowContinueButton
    // brings it down.
    btnContinue->SetAnchoredPosition({0, design::buttonHeight});
    LocalizedText::Attach(btnContinue->Find(u"txtLabel"), TERM_CONTINUE);
    _bindings += btnContinue->GetComponent<Button>()->OnClick.Subscribe([this] { OnContinueButtonClick(); });
    btnContinue->SetActive(false);

    Element* pinLabel = AddLine(rectColumn, QStringLiteral("txtGamePin"), PIN_LABEL_Y, design::type::body,
                                roomlook::WithAlpha(design::inkOnDark, 0.85));
    pinLabel->GetComponent<Text>()->SetBold(true);
    LocalizedText::Attach(pinLabel, TERM_GAME_PIN);

    _pinField = PinFieldDisplay::Build(rectColumn, QStringLiteral("inputFieldGamePin"));
    inputFieldGamePin = _pinField->GetElement();
    inputFieldGamePin->SetAnchor({0.5, 1});
    inputFieldGamePin->SetAnchoredPosition({0, PIN_FIELD_Y});
    inputFieldGamePin->SetScale(PIN_FIELD_SCALE);
    // The lobby shows the PIN as stored, whatever it holds.
    _pinField->Field()->SetContentType(InputField::ContentType::Standard);

    txtHint = AddLine(rectColumn, QStringLiteral("txtHint"), HINT_Y, design::type::body,
                      roomlook::WithAlpha(design::inkOnDark, 0.85));
    txtMinPlayers = AddLine(rectColumn, QStringLiteral("txtMinPlayers"), MIN_PLAYERS_Y, design::type::body, design::accent);

    _qrCode = RoomQrCode::Create(rectColumn, QStringLiteral("rectQrCode"), QR_SIZE);
    rectQrCode = _qrCode->GetElement();
    rectQrCode->SetAnchor({0.5, 1});
    // With the pivot on the top edge, the y below is where the code begins: it reaches from 620
    // down to 620 + 520 = 1140, and its caption follows.
    rectQrCode->SetPivot({0.5, 1});
    rectQrCode->SetAnchoredPosition({0, -QR_TOP});
    rectQrCode->SetActive(false);

    // The pills in a list that scrolls once the room outgrows the screen.
    rectPlayerList = rectColumn->AddChild(QStringLiteral("rectPlayerList"));
    rectPlayerList->SetAnchors({0, 0}, {1, 1});
    // Cuts off the pills that are scrolled beyond the list's edges, which would otherwise draw
    // over the lines above it.
    rectPlayerList->AddComponent<RectMask>();
    // Clear, but it takes the presses: a drag anywhere over the pills scrolls them.
    rectPlayerList->AddComponent<Image>()->SetColor(QColor(0, 0, 0, 0));
    auto* scroll = rectPlayerList->AddComponent<ScrollRect>();
    rectPlayerListContent = rectPlayerList->AddChild(QStringLiteral("rectPlayerListContent"));
    rectPlayerListContent->SetAnchors({0, 1}, {1, 1});
    rectPlayerListContent->SetPivot({0.5, 1});
    rectPlayerListContent->SetSizeDelta({0, 0});
    scroll->SetContent(rectPlayerListContent);
    scroll->SetVertical(true);
    scroll->SetHorizontal(false);

    const double pitch = PlayerPillData::HEIGHT + PILL_GAP;
    // A first layout without the code; ApplyHostRole lays the screen out again for the actual role
    // at each showing.
    LayOut(false);
    // All the pills are made here and only shown, filled and hidden later, so PILL_COUNT limits
    // how many players can be seen. Because they are not recreated, the long-press handler can
    // keep the pill's pointer.
    for (int i = 0; i < PILL_COUNT; ++i) {
        PlayerPillData* pill = PlayerPillData::Create(rectPlayerListContent, QStringLiteral("PlayerPill%1").arg(i + 1));
        Element* e = pill->GetElement();
        e->SetAnchor({0.5, 1});
        // Each slot is fixed, with the offset leading to the pill's centre: half a HEIGHT for the
        // first, 2 * (HEIGHT + 20) + HEIGHT / 2 for the third. The list has no gaps only while
        // pills are filled from the front.
        e->SetAnchoredPosition({0, -(i * pitch + PlayerPillData::HEIGHT / 2)});
        // The pill takes presses (a drag still scrolls the list) so the host can hold it.
        if (auto* bg = pill->rectTransformChild->GetComponent<Image>()) bg->SetRaycastTarget(true);
        _bindings += e->AddComponent<LongPress>()->OnLongPress.Subscribe([this, pill](Vector2) { OnPillLongPress(pill); });
        e->SetActive(false);
        arrPlayerPill.push_back(pill);
    }
}

// ---------------------------------------------------------------------------------------------
// Life

void LobbyView::OnEnable() {
    GameManager* game = GameManager::Instance;
    DataManager* data = DataManager::Instance;
    CustomLog::Log(std::string("[lobby View] Current GameState is ") +
                   GameStateName(game ? game->GetGameState() : GameState::Menu));

    // Opens the start latch again, which OnContinueButtonClick closed if a battle was started from
    // an earlier showing.
    _canStartGame = true;
    // Subscribed at each showing and cleared in OnDisable. Without that clearing, a second showing
    // would handle each room event twice.
    _subscriptions += SocketHandlerManager::OnPlayerJoin.Subscribe(
        [this](const std::string& id, const std::string& name, const std::string& url) {
            OnPlayerJoinFromSocket(id, name, url);
        });
    _subscriptions += SocketHandlerManager::OnPlayerLeft.Subscribe(
        [this](const SocketModels::PlayerLeftData& left) { OnPlayerLeft(left); });
    _subscriptions += SocketHandlerManager::OnLobbyRejoin.Subscribe([this] { OnLobbyRejoin(); });
    _subscriptions += SocketHandlerManager::OnHostChanged.Subscribe([this] { OnHostChanged(); });

    roomlook::FitColumn(rectColumn);
    // Clears what an earlier showing left behind: Continue may still cover for the title and the
    // close button, and the pills may name players of another room.
    HideContinueButton();
    HideAllPills();
    if (ViewManager* views = ViewManager::Instance) views->LanguageSelectorVisible(false, false);

    // Has to come before UpdateContinueButton at the end, which compares the player count with the
    // _minPlayer set here.
    ApplyHostRole();

    // The stored language is applied only if the localization has it and it is not current
    // already, so a normal showing switches nothing.
    const std::string language = PreferenceHelper::GetInstance().GetLanguage();
    if (App* app = App::Instance())
        if (platform::ILocalization* localization = app->GetPlatform().localization)
            if (localization->HasLanguage(language) && localization->CurrentLanguage() != language)
                localization->SetCurrentLanguage(language);

    // The title drops in from its own height above the column's top edge to TITLE_Y.
    if (Engine* engine = GetEngine())
        engine->TweenManager()
            .AnchorPosY(rectTextTitle, TITLE_Y, TOP_BAR_SECONDS)
            .From(rectTextTitle->Height())
            .SetEase(Ease::OutElastic, ELASTIC_AMPLITUDE, ELASTIC_PERIOD);

    // The field only displays the PIN here, so it takes no typing.
    _pinField->Field()->SetInteractable(false);
    _pinField->Field()->SetText(QString::fromStdString(PreferenceHelper::GetInstance().GetGamePin()));
    _pinField->Refresh();

    // Fills pills in roster order and skips players who have one. A false from ShowNextPill means
    // no pill is free, so the remaining players could not be shown either and the loop ends.
    if (data)
        for (const PlayerPtr& player : data->GetPlayerArray())
            if (!HasPill(player->playerID) &&
                !ShowNextPill(player->playerID, player->playerName, player->playerProfileImageURL, true))
                break;
    FitList();
    // A room that already holds enough players (a rejoin, a fast room) needs no further join.
    UpdateContinueButton();
}

// Only visible pills count: a hidden one keeps the playerID of whoever it showed last, and would
// otherwise pass for a player still in the room.
bool LobbyView::HasPill(const std::string& id) const {
    return std::any_of(arrPlayerPill.begin(), arrPlayerPill.end(), [&id](const PlayerPillData* pill) {
        return pill->GetElement()->ActiveSelf() && pill->playerID == id;
    });
}

// Can show Continue but does not hide it; that is left to OnPlayerLeft, OnHostChanged and the
// reset in OnEnable. With a _minPlayer of 3, the host's button appears when the roster reaches
// three.
void LobbyView::UpdateContinueButton() {
    DataManager* data = DataManager::Instance;
    if (data && data->IsHost() && data->GetPlayerCount() >= _minPlayer) ShowContinueButton();
}

// Room events stop reaching the hidden screen, and running slides are ended so that they do not go
// on moving parts which the next OnEnable puts in place.
void LobbyView::OnDisable() {
    _subscriptions.Clear();
    if (Engine* engine = GetEngine()) {
        Tweens& tweens = engine->TweenManager();
        tweens.Kill(rectTextTitle);
        tweens.Kill(btnContinue);
        for (PlayerPillData* pill : arrPlayerPill)
            if (pill->rectTransformChild) tweens.Kill(pill->rectTransformChild);
    }
}

// ---------------------------------------------------------------------------------------------
// Pills

int LobbyView::VisiblePillCount() const {
    return int(std::count_if(arrPlayerPill.begin(), arrPlayerPill.end(),
                             [](const PlayerPillData* pill) { return pill->GetElement()->ActiveSelf(); }));
}

// Takes the first hidden pill, which keeps the visible ones together from the top. Returns false,
// with a warning in the log, when all are in use; the player then stays in the roster without a
// pill.
bool LobbyView::ShowNextPill(const std::string& id, const std::string& name, const std::string& url, bool slide) {
    auto hidden = std::find_if(arrPlayerPill.begin(), arrPlayerPill.end(),
                               [](const PlayerPillData* pill) { return !pill->GetElement()->ActiveSelf(); });
    if (hidden == arrPlayerPill.end()) {
        CustomLog::LogWarning(TAG, "no pill left for " + name);
        return false;
    }
    PlayerPillData* pill = *hidden;
    pill->GetElement()->SetActive(true);
    pill->SetPlayerDetails(name, id, url);
    MarkOwn(pill);
    // The pill may have been hidden in the middle of a slide, so its moving part goes back to its
    // resting place before a new slide or a plain showing.
    if (pill->rectTransformChild) pill->rectTransformChild->SetAnchoredPositionX(0);
    // One side for every pill: the left when the list has an even number of pills.
    if (slide) pill->Animate(arrPlayerPill.size() % 2 == 0);
    FitList();
    return true;
}

void LobbyView::HideAllPills() {
    for (PlayerPillData* pill : arrPlayerPill) {
        // The slide is ended before hiding; otherwise it could still shift the pill after
        // ShowRosterWithoutSlide has reused it and set its x to 0.
        if (Engine* engine = GetEngine(); engine && pill->rectTransformChild)
            engine->TweenManager().Kill(pill->rectTransformChild);
        pill->GetElement()->SetActive(false);
    }
    FitList();
}

// Puts the player at roster index i into pill i. It hides nothing, so callers run HideAllPills
// first; otherwise pills past the end of a shorter roster would stay on screen.
void LobbyView::ShowRosterWithoutSlide() {
    DataManager* data = DataManager::Instance;
    if (!data) return;
    // Capped by the number of pills, so a larger roster cannot index past the array.
    const int shown = std::min(data->GetPlayerCount(), int(arrPlayerPill.size()));
    for (int i = 0; i < shown; ++i) {
        PlayerPtr player = data->GetPlayerFromIndex(i);
        if (!player) continue;
        PlayerPillData* pill = arrPlayerPill[size_t(i)];
        pill->GetElement()->SetActive(true);
        pill->SetPlayerDetails(player->playerName, player->playerID, player->playerProfileImageURL);
        MarkOwn(pill);
        if (pill->rectTransformChild) pill->rectTransformChild->SetAnchoredPositionX(0);
    }
    FitList();
}

// Places everything below the PIN, with or without room for the QR code. It can be called
// repeatedly, since it works from the constants and not from the current positions.
void LobbyView::LayOut(bool withQrCode) {
    const double shift = withQrCode ? QR_BLOCK : 0;
    txtHint->SetAnchoredPositionY(HINT_Y - shift);
    txtMinPlayers->SetAnchoredPositionY(MIN_PLAYERS_Y - shift);
    const double top = LIST_TOP + shift;
    // The list is stretched over the column, so its size is given as what to take off: `top` above
    // and a margin below. The position then moves its centre by half the difference of the two,
    // which puts the upper edge at `top` and the lower one a margin above the bottom.
    rectPlayerList->SetSizeDelta({0, -(top + design::margin)});
    rectPlayerList->SetAnchoredPosition({0, (design::margin - top) / 2});
}

// Gives the scrolled content one pill height plus gap for each visible pill, so three pills make 3
// * HEIGHT + 60. It has to run after pills are shown or hidden, or the list would scroll too far
// or not far enough.
void LobbyView::FitList() {
    const int shown = VisiblePillCount();
    rectPlayerListContent->SetSizeDelta({0, shown * (PlayerPillData::HEIGHT + PILL_GAP)});
}

// ---------------------------------------------------------------------------------------------
// Continue

void LobbyView::ShowContinueButton() {
    // The title and the close button give up their place to Continue; HideContinueButton brings
    // them back.
    rectTextTitle->SetActive(false);
    btnClose->SetActive(false);
    btnContinue->SetActive(true);
    if (Engine* engine = GetEngine())
        engine->TweenManager()
            .AnchorPosY(btnContinue, CONTINUE_Y, CONTINUE_SECONDS)
            .SetEase(Ease::OutElastic, ELASTIC_AMPLITUDE, ELASTIC_PERIOD);
}

void LobbyView::HideContinueButton() {
    // The drop is ended first, as it would otherwise overwrite the position set below.
    if (Engine* engine = GetEngine()) engine->TweenManager().Kill(btnContinue);
    btnContinue->SetActive(false);
    // Waits above the screen, so its next showing comes down into place again.
    btnContinue->SetAnchoredPositionY(btnContinue->Height());
    rectTextTitle->SetActive(true);
    btnClose->SetActive(true);
}

// Applies everything that depends on who hosts: the minimum, both lines, the layout and the QR
// code. It runs at each showing and again when the host changes, so it sets each of them for host
// and guest alike.
void LobbyView::ApplyHostRole() {
    GameManager* game = GameManager::Instance;
    DataManager* data = DataManager::Instance;
    const bool host = data && data->IsHost();
    // The host goes by the game's own minimum; a guest, or a host without a GameManager, by the
    // constant.
    _minPlayer = host && game ? game->GetMinPlayers() : AppConstants::MIN_PLAYER;
    LocalizedText::AttachPlural(txtMinPlayers, TERM_MIN_PLAYERS, _minPlayer, {{"MinPlayer", std::to_string(_minPlayer)}});
    LocalizedText::Attach(txtHint, host ? TERM_HINT_HOST : TERM_HINT_GUEST);
    // The host holds the room's code up to the others' cameras (a new host too).
    LayOut(host);
    // A guest's code gets an empty PIN. The code is shown only to a host, and only if a link came
    // out of the PIN.
    _qrCode->ShowRoom(host ? PreferenceHelper::GetInstance().GetGamePin() : std::string());
    rectQrCode->SetActive(host && !_qrCode->Link().empty());
}

void LobbyView::OnContinueButtonClick() {
    // A second tap while the first start is under way ends here, so "startBattle" is not emitted
    // twice. The latch opens again at the next showing, or below when the phone is offline.
    if (!_canStartGame) return;
    _canStartGame = false;
    App* app = App::Instance();
    platform::IReachability* reachability = app ? app->GetPlatform().reachability : nullptr;
    // Without a reachability service the phone counts as online, so the latch then stays closed
    // after the tap.
    const bool online = !reachability || reachability->IsInternetReachable();
    if (GameManager* game = GameManager::Instance) game->EmitSocketEvent(EmitType::startBattle);
    // Refused for lack of network, nothing went out: the host keeps a working Continue (the
    // close button is hidden while it shows, so it is the only way on).
    if (!online) _canStartGame = true;
}

// ---------------------------------------------------------------------------------------------
// Room events

void LobbyView::OnPlayerJoinFromSocket(const std::string& PlayerID, const std::string& PlayerName,
                                       const std::string& PlayerProfilePath) {
    DataManager* data = DataManager::Instance;
    if (!data) return;
    // The dispatcher has put the player into the roster already; a pill may show them too.
    if (!data->GetPlayerByID(PlayerID) && !data->AddPlayer(PlayerID, PlayerName, PlayerProfilePath))
        return; // the room is full
    // A repeated event for a player already on screen stops here instead of giving them a second
    // pill.
    if (HasPill(PlayerID)) return;
    UpdateContinueButton();
    ShowNextPill(PlayerID, PlayerName, PlayerProfilePath, true);
}

void LobbyView::OnPlayerLeft(const SocketModels::PlayerLeftData& left) {
    DataManager* data = DataManager::Instance;
    if (!data) return;
    // Looked up before anything changes. It is null if the player is no longer in the roster, and
    // then only the pills are redrawn.
    PlayerPtr leaving = data->GetPlayerByID(left.leftUser);
    // The room is gone with its owner; the dispatcher tells the player why.
    if (left.isOwner)
        if (ViewManager* views = ViewManager::Instance) views->ShowEnterPlayerView();

    IPopups* popups = Popups();
    if (popups) popups->ShowLoader();
    // Pills are tied to roster positions, so they are all redrawn to close the gap: when B leaves
    // A, B, C, the first two pills show A and C. The removal has to come before the redraw, or the
    // leaver would be shown again.
    HideAllPills();
    if (leaving) data->RemovePlayer(leaving);
    ShowRosterWithoutSlide();
    // Checked after the removal, so the count no longer includes the leaver: with a minimum of 3,
    // going from three players to two takes Continue away and brings back the close button.
    if (data->IsHost() && data->GetPlayerCount() < _minPlayer) HideContinueButton();
    if (popups) popups->HideLoader();
}

void LobbyView::OnLobbyRejoin() {
    CustomLog::Log(TAG, "OnLobbyRejoinCalled");
    DataManager* data = DataManager::Instance;
    IPopups* popups = Popups();
    if (popups) popups->ShowLoader();
    // After a rejoin the roster is taken as it stands and the pills appear in place, without the
    // slide that marks a new arrival.
    HideAllPills();
    ShowRosterWithoutSlide();
    const int count = data ? data->GetPlayerCount() : 0;
    if (data && data->IsHost() && count >= _minPlayer) ShowContinueButton();
    else CustomLog::Log(TAG, "I am not host and playerCount is : " + std::to_string(count));
    if (popups) popups->HideLoader();
}

void LobbyView::OnHostChanged() {
    DataManager* data = DataManager::Instance;
    if (!data) return;
    CustomLog::Log(TAG, std::string("Host changed; this phone hosts: ") + (data->IsHost() ? "yes" : "no"));
    // First, because the minimum can differ between host and guest and the check below uses it.
    ApplyHostRole();
    if (data->IsHost() && data->GetPlayerCount() >= _minPlayer) {
        // Only a real change moves the button, so a host change that leaves this phone's role
        // alone does not replay the drop.
        if (!btnContinue->ActiveSelf()) ShowContinueButton();
    } else if (btnContinue->ActiveSelf()) {
        HideContinueButton();
    }
}

// ---------------------------------------------------------------------------------------------
// Removing a player

void LobbyView::OnPillLongPress(PlayerPillData* pill) {
    DataManager* data = DataManager::Instance;
    // Only the host removes, and never itself.
    if (!data || !data->IsHost() || !pill || DataManager::IsBlank(pill->playerID) ||
        pill->playerID == data->GetCurrentPlayerID())
        return;
    IPopups* popups = Popups();
    if (!popups) return;
    // Copied now, because the pill can be refilled with another player while the popup is open;
    // reading it at the answer could remove the wrong one.
    const std::string id = pill->playerID;
    CustomLog::Log(TAG, "Asking to remove " + id);
    popups->ShowInfoPopupWithParams(
        TEXT_KICK, {{"PlayerName", pill->playerName}}, BUTTON_YES,
        [id] {
            if (IPopups* p = Popups()) p->HideInfoPopup();
            // The pill goes when the server's "playerLeft" comes back.
            if (GameManager* game = GameManager::Instance) game->EmitSocketEvent(EmitType::kickPlayer, SocketPayloads::KickPlayer(id));
        },
        std::string(BUTTON_NO), [] {
            if (IPopups* p = Popups()) p->HideInfoPopup();
        });
}

// ---------------------------------------------------------------------------------------------
// Leaving

void LobbyView::OnCloseButtonClick() {
    // Leaving needs a Yes in the popup. The order after it matters: "leaveBattle" is emitted
    // first, and the change of screen follows after LeaveRoutine's wait.
    IPopups* popups = Popups();
    if (!popups) return;
    popups->ShowInfoPopup(
        TEXT_EXIT, BUTTON_YES,
        [this] {
            if (IPopups* p = Popups()) p->HideInfoPopup();
            if (GameManager* game = GameManager::Instance) game->EmitSocketEvent(EmitType::leaveBattle);
            // On the engine, not this screen: the player ends on player entry even if another
            // screen hides the lobby during the wait.
            if (Engine* engine = GetEngine()) engine->StartRoutine(LeaveRoutine());
        },
        std::string(BUTTON_NO), [] {
            if (IPopups* p = Popups()) p->HideInfoPopup();
        });
}

Routine LobbyView::LeaveRoutine() {
    // After the wait the routine uses only ViewManager, read afresh, and none of the lobby's
    // parts, so it does not matter whether the lobby is still showing.
    co_await WaitForSeconds(LEAVE_WAIT);
    if (ViewManager* views = ViewManager::Instance) views->ShowEnterPlayerView();
}
