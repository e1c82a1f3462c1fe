/*
 * Turns votes into flights of player tiles across the battle screen and sends this phone's own
 * vote to the server. OnEnable fills a fixed pool of tiles from the roster and subscribes to the
 * timer and to votes from the socket. A tap goes through Vote and a socket vote through
 * OnBattleVoteCasted; both end in AnimateVoterToPlayerPos, which hides the tile and flies a copy
 * of it. _canVote allows one vote until the next OnEnable, and _animationCount tells when the last
 * flight has landed. ResetVoters destroys the copies and brings the tiles back.
 */
#include "play/battle/voting/Voters.h"

#include "app/core/CustomLog.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/CanvasGroup.h"
#include "engine/components/Image.h"
#include "engine/components/Trail.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "net/protocol/SocketPayloads.h"
#include "play/anonymous/timer/BusTimer.h"
#include "setup/entry/widgets/CustomGridLayout.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <algorithm>
#include <charconv>

using namespace engine;

namespace {
constexpr double MARGIN = 24;
constexpr double SIZE_WHILE_FLYING = 184;
constexpr double PATH_BEND = 100;
constexpr int PATH_SUBDIVISIONS = 10;

// from_chars stops at the first character that cannot belong to the number and leaves value alone
// on failure: "12" gives 12, "7b" gives 7, and an empty, non-numeric or overflowing text gives 0.
std::int32_t ParseQuestionNumber(const std::string& text) {
    std::int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
} // namespace

Voters* Voters::Create(Element* parent, OnlyPlayerProfile* player1, OnlyPlayerProfile* player2, Element* wire) {
    auto* grid = CustomGridLayout::Create(parent, QStringLiteral("voters"), {TILE_SIZE, TILE_SIZE});
    grid->marginLeft = grid->marginRight = grid->marginTop = grid->marginBottom = MARGIN;
    grid->maxColumns = COLUMNS;
    grid->rectImageBG->GetComponent<Image>()->SetColor(design::veil);
    Element* root = grid->GetElement();
    // Hidden before the component is added, so the panel is not active while the fields below are
    // still unset.
    root->SetActive(false);
    auto* voters = root->AddComponent<Voters>();
    voters->customGridLayoutGroup = grid;
    voters->objPlayer1 = player1;
    voters->objPlayer2 = player2;
    voters->barbedWire = wire;
    // The tiles are made once, for a full room, and kept hidden. OnEnable pairs tile i with roster
    // index i, so their order here matters.
    for (int i = 0; i < TILE_COUNT; ++i) {
        auto* tile = OnlyPlayerProfile::Create(grid->Row1(), QStringLiteral("OnlyPlayerProfile%1").arg(i), TILE_SIZE);
        tile->interactable = false;
        // A flight changes the tile's alpha through this group, and ResetVoters restores it.
        tile->GetElement()->AddComponent<CanvasGroup>();
        tile->GetElement()->SetActive(false);
        voters->listVoters.push_back(tile);
    }

    // The look every flight's trail copies: a ribbon in the accent colour that thins and fades.
    Element* trailTemplate = root->AddChild(QStringLiteral("trail"));
    trailTemplate->SetActive(false);
    voters->trail = trailTemplate->AddComponent<Trail>();
    voters->trail->SetTime(0.45);
    voters->trail->SetWidthMultiplier(56);
    voters->trail->SetWidthCurve(AnimationCurve::Linear(1, 0));
    voters->trail->SetGradient(ColorGradient::Fade(design::accent, 0.9, 0));
    return voters;
}

// ---- Life ---------------------------------------------------------------------------------------

void Voters::OnEnable() {
    _isAnimationRunning = false;
    _animationCount = 0;
    // Taken on each enable and cleared in OnDisable, so a hidden panel does not react and a second
    // enable does not handle a vote twice.
    _subscriptions += BusTimer::OnLocalTimerEnded.Subscribe([this] { OnLocalTimerEnded(); });
    _subscriptions += SocketHandlerManager::OnBattleVoteCasted.Subscribe(
        [this](const std::string& userID, const std::string& candidateID, Vector2Data location) {
            OnBattleVoteCasted(userID, candidateID, location);
        });
    _canVote = true;
    _voterSize = SIZE_WHILE_FLYING;

    Element* panel = GetElement();
    GetEngine()->TweenManager().AnchorPosY(panel, PANEL_Y, 0.5).From(Extensions::PositionOutBottom(panel).y);

    // All tiles go off first, so the tile of a player who has left since the last visit does not
    // linger. A null player leaves its tile hidden too.
    for (OnlyPlayerProfile* tile : listVoters) tile->GetElement()->SetActive(false);
    DataManager* data = DataManager::Instance;
    const int count = data ? data->GetPlayerCount() : 0;
    for (int i = 0; i < count && i < int(listVoters.size()); ++i) {
        PlayerPtr player = data->GetPlayerFromIndex(i);
        if (!player) continue;
        listVoters[size_t(i)]->GetElement()->SetActive(true);
        listVoters[size_t(i)]->SetPlayerDetails(player->playerName, player->playerID, player->playerProfileImageURL);
    }
    Relayout();
}

void Voters::OnDisable() { _subscriptions.Clear(); }

// ---- Votes --------------------------------------------------------------------------------------

void Voters::OnLeftPlayerClick(Vector2 point) { Vote(objPlayer1, point); }
void Voters::OnRightPlayerClick(Vector2 point) { Vote(objPlayer2, point); }

void Voters::Vote(OnlyPlayerProfile* candidate, Vector2 point) {
    if (!_canVote || !candidate) return;
    DataManager* data = DataManager::Instance;
    // Only a player of the room can get a vote.
    if (!data || candidate->playerID.empty() || !data->GetPlayerByID(candidate->playerID)) {
        CustomLog::LogWarning(TAG, "no vote for a candidate who is not in the room: " + candidate->playerID);
        return;
    }
    if (GameManager::Instance && data)
        GameManager::Instance->EmitSocketEvent(
            EmitType::answer, SocketPayloads::Answer(ParseQuestionNumber(data->GetQuestionNumber()), candidate->playerID,
                                                     SerializationExtensions::SerizalizeInNetwork(point)));
    // Set before the look-up of the own tile, so a sent vote uses up the one vote even when there
    // is no tile to fly.
    _canVote = false;
    Element* own = data ? GetBattleVoterByID(data->GetCurrentPlayerID()) : nullptr;
    if (!own) return;
    objPlayer1->interactable = false;
    objPlayer2->interactable = false;
    AnimateVoterToPlayerPos(candidate->GetElement(), own, point, 1);
}

void Voters::OnBattleVoteCasted(const std::string& userID, const std::string& candidateID, Vector2Data location) {
    Element* voter = GetBattleVoterByID(userID);
    OnlyPlayerProfile* candidate = candidateID == objPlayer1->playerID ? objPlayer1 : objPlayer2;
    // The server echoes this phone's own vote: that flight started at the tap.
    const bool own = DataManager::Instance && userID == DataManager::Instance->GetCurrentPlayerID();
    if (!own && voter && candidate) AnimateVoterToPlayerPos(candidate->GetElement(), voter, location.ToVector2(), 1);
}

Element* Voters::GetBattleVoterByID(const std::string& id) const {
    // Hidden tiles are searched too, so a player whose tile has already flown is still found.
    for (OnlyPlayerProfile* tile : listVoters)
        if (tile->playerID == id) return tile->GetElement();
    return nullptr;
}

// ---- One flight ---------------------------------------------------------------------------------

void Voters::AnimateVoterToPlayerPos(Element* candidatePlayerButton, Element* voter, Vector2 end, double timeScale) {
    if (!voter || !candidatePlayerButton) {
        CustomLog::LogError(TAG, "Voter or CandidatePlayer Missing");
        return;
    }
    _isAnimationRunning = true;
    ++_animationCount;
    Relayout();

    // The copy is made from the faded tile, which is why its own group is set back to 1 below. The
    // tile itself stays at 0 until ResetVoters.
    if (auto* group = voter->GetComponent<CanvasGroup>()) group->SetAlpha(0);
    auto* candidate = candidatePlayerButton->GetComponent<OnlyPlayerProfile>();
    Element* copy = Element::Instantiate(voter, GetElement()->Parent(), true);
    copy->SetName(QString::fromStdString(candidate ? candidate->playerName : std::string()) + QStringLiteral("-AnimObject"));
    copy->SetParent(barbedWire, true);
    _tmpObjects.emplace_back(copy);

    auto* copyTrail = copy->GetComponent<Trail>();
    if (!copyTrail) copyTrail = copy->AddComponent<Trail>();
    copyTrail->CopyLookFrom(*trail);
    copyTrail->SetEmitting(true);
    copy->SetSize({_voterSize, _voterSize});
    if (auto* group = copy->GetComponent<CanvasGroup>()) group->SetAlpha(1);
    copy->SetAsLastSibling();
    voter->SetActive(false);

    const Vector2 s = copy->Position();
    // The middle point lies halfway in height, and sideways at whichever is further left: the
    // start, or the midpoint plus PATH_BEND. From (0, 0) to (400, 600) the midpoint gives 300, so
    // m is (0, 300); to (-400, 600) it gives -100, so m is (-100, 300).
    const Vector2 m{std::min(s.x, (end.x + s.x) / 2 + PATH_BEND), (end.y + s.y) / 2};
    WeakRef<Element> weakCopy(copy);
    // timeScale divides the duration: 1 gives 1.5 seconds and 2 gives 0.75, so it must not be 0.
    GetEngine()
        ->TweenManager()
        .Path(copy, {s, m, end}, FLIGHT_DURATION / timeScale, PATH_SUBDIVISIONS)
        .OnComplete([this, weakCopy] {
            if (Element* landed = weakCopy.Get())
                if (auto* t = landed->GetComponent<Trail>()) t->SetEmitting(false);
            // The count is an unsigned byte: without the test, a landing after a reset to 0 would
            // wrap it to 255 and upset the count of later flights. With two flights in the air,
            // the first landing leaves 1 and the second clears the flag.
            if (_animationCount > 0) --_animationCount;
            if (_animationCount == 0) _isAnimationRunning = false;
            Relayout();
        });
}

// ---- Panel --------------------------------------------------------------------------------------

void Voters::ResetVoters() {
    DataManager* data = DataManager::Instance;
    const int count = data ? data->GetPlayerCount() : 0;
    // Undoes both halves of the hiding done for a flight, the zero alpha and the inactive tile.
    // Tiles beyond the player count are left as they are.
    for (int i = 0; i < count && i < int(listVoters.size()); ++i) {
        Element* tile = listVoters[size_t(i)]->GetElement();
        tile->SetActive(true);
        if (auto* group = tile->GetComponent<CanvasGroup>()) group->SetAlpha(1);
    }
    for (const WeakRef<Element>& copy : _tmpObjects)
        if (Element* e = copy.Get()) e->Destroy();
    _tmpObjects.clear();
    // A flight cut short by the destruction never completes.
    _animationCount = 0;
    _isAnimationRunning = false;
}

void Voters::GetListOfVoters(std::vector<Element*>& out) const {
    out.clear();
    for (OnlyPlayerProfile* tile : listVoters) out.push_back(tile->GetElement());
}

std::vector<Element*> Voters::GetActiveVoters() const {
    std::vector<Element*> out;
    // Voters whose copy has flown are left out, because their tile is switched off at take-off.
    for (OnlyPlayerProfile* tile : listVoters)
        if (tile->GetElement()->ActiveSelf()) out.push_back(tile->GetElement());
    return out;
}

void Voters::Relayout() {
    if (customGridLayoutGroup) customGridLayoutGroup->UpdateGrid();
}
