/*
 * Shows the room's voters in the order their votes arrive. Build makes a pool of slots, each a
 * profile picture under a cover, kept in three lists that share one index. Enabling shows one slot
 * per player up to MAX_PLAYERS, subscribes to new votes and replays those the owner has already
 * noted; both ways end in RevealPlayer, which uncovers the next slot. Enabling restarts the count
 * but does not put the covers back, so ResetVoters has to run before the panel is used for another
 * question.
 */
#include "play/anonymous/WhoCompletedVoting.h"

#include "app/core/CustomLog.h"
#include "app/language/LocalizedText.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/SoftMask.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "play/anonymous/AnonymousGameMode.h"
#include "play/anonymous/AnonymousLook.h"
#include "play/anonymous/AnonymousShowGhostLoading.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"
#include "state/DataManager.h"

#include <algorithm>

using namespace engine;
using namespace anonymouslook;

namespace {
// Shared by Build and PanelHeight, so that the card's height and the area left for the slots
// agree.
constexpr double HEADING_HEIGHT = 110;
constexpr double PADDING = 48;
} // namespace

WhoCompletedVoting* WhoCompletedVoting::Create(Element* parent, AnonymousGameMode* owner,
                                               AnonymousShowGhostLoading* loader) {
    Element* root = design::UiKit::MakeCard(parent, QStringLiteral("whoCompletedVoting"));
    // Inactive before the component is added, so the slots exist by the time the panel is first
    // shown.
    root->SetActive(false);
    auto* panel = root->AddComponent<WhoCompletedVoting>();
    panel->_anonymousGameMode = owner;
    panel->loaderGhost = loader;
    panel->Build();
    return panel;
}

void WhoCompletedVoting::Build() {
    Element* root = GetElement();
    // A dark glass card: the slots' pictures read on it, the heading is white.
    if (auto* card = root->GetComponent<Image>()) card->SetColor(design::veil);

    Element* heading = design::UiKit::Label(root, QStringLiteral("txtAlreadyVoted"), QString(), design::type::body,
                                            design::inkOnDark, FontRole::Display, true);
    heading->SetAnchors({0, 1}, {1, 1});
    heading->SetPivot({0.5, 1});
    heading->SetSizeDelta({-2 * PADDING, HEADING_HEIGHT});
    heading->SetAnchoredPosition({0, -PADDING / 2});
    heading->GetComponent<Text>()->SetWrap(false);
    heading->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    LocalizedText::Attach(heading, "ANON_ALREADY_VOTED");

    _rectSlots = root->AddChild(QStringLiteral("rectSlots"));
    _rectSlots->SetAnchors({0, 0}, {1, 1});
    // Takes the heading and half the padding off the card's height; with the pivot at the bottom,
    // that strip is left free at the top.
    _rectSlots->SetSizeDelta({0, -(HEADING_HEIGHT + PADDING / 2)});
    _rectSlots->SetPivot({0.5, 0});
    _rectSlots->SetAnchoredPosition({0, 0});

    for (int i = 0; i < MAX_PLAYERS; ++i) {
        OnlyPlayerProfile* slot = OnlyPlayerProfile::Create(_rectSlots, QStringLiteral("voter%1").arg(i), SLOT_SIZE);
        slot->interactable = false;
        slot->imgPlayerPfp->SetRaycastTarget(false);
        // The cover slides down out of the round slot.
        slot->GetElement()->AddComponent<SoftMask>();
        Element* cover = slot->GetElement()->AddChild(QStringLiteral("imgGhost%1").arg(i));
        // As large as the slot, so sliding down by its own height takes it wholly out of the mask.
        cover->SetSizeDelta({SLOT_SIZE, SLOT_SIZE});
        auto* coverImage = cover->AddComponent<Image>();
        coverImage->SetSprite(Sprite::Load(QStringLiteral("ui/voter-hidden")));
        coverImage->SetRaycastTarget(false);
        slot->GetElement()->SetActive(false);
        listAnonymousVoters.push_back(slot);
        listGhostImages.push_back(cover);
        listPlayerPFP.push_back(slot->imgPlayerPfp);
    }
}

void WhoCompletedVoting::OnEnable() {
    DataManager* data = DataManager::Instance;
    if (loaderGhost && data) loaderGhost->BringLoadingGhost(data->GetQuestionNumber(), data->GetQuestionText());
    // RevealPlayer raises this before using it, so -1 makes the first voter take slot 0. It has to
    // be set before the replay below.
    _howManyCompletedVoting = -1;
    _subscriptions += SocketHandlerManager::OnVoteCasted.Subscribe(
        [this](const std::string& voter, const std::string& candidate) { SomeOneCastedVote(voter, candidate); });
    const int n = std::min(data ? data->GetPlayerCount() : 0, MAX_PLAYERS);
    for (int i = 0; i < n; ++i) listAnonymousVoters[i]->GetElement()->SetActive(true);
    Layout(n);
    if (_anonymousGameMode) {
        // A copy, so the loop does not depend on the owner's list staying unchanged meanwhile. The
        // replay brings in votes cast while this panel was disabled and not subscribed.
        const std::vector<std::string> replay = _anonymousGameMode->whoCastedTheirVote;
        for (const std::string& id : replay) RevealPlayer(id);
    }
}

void WhoCompletedVoting::OnDisable() {
    _subscriptions.Clear();
    // The loader is handed in from outside, so it is hidden explicitly along with the panel.
    if (loaderGhost) loaderGhost->GetElement()->SetActive(false);
}

void WhoCompletedVoting::SomeOneCastedVote(const std::string& voter, const std::string& /*candidate*/) {
    RevealPlayer(voter);
}

// Slots go by arrival, not by roster place, and earlier voters are not compared, so callers pass
// each voter once per question.
void WhoCompletedVoting::RevealPlayer(const std::string& userID) {
    DataManager* data = DataManager::Instance;
    PlayerPtr voter = data ? data->GetPlayerByID(userID) : nullptr;
    if (!voter) {
        // A slot is a roster player's; a stranger's vote takes none.
        CustomLog::LogWarning("[Anonymous] ", "Vote from \"" + userID.substr(0, 64) + "\", who is not in the room");
        return;
    }
    // Raised after the roster check, so an unknown ID uses up no slot.
    const int k = ++_howManyCompletedVoting;
    const int slotCount = std::min(data->GetPlayerCount(), int(listAnonymousVoters.size()));
    // Votes beyond the slots on show are counted but change nothing on screen.
    if (k >= slotCount) return;
    Image* picture = listPlayerPFP[k];
    listAnonymousVoters[k]->SetPlayerDetails(voter->playerName, voter->playerID, std::string());
    // The picture is loaded into the slot's image separately from the name and ID set above.
    Extensions::LoadAvatar(picture, voter->playerProfileImageURL, voter->playerID, nullptr);
    Engine* engine = GetEngine();
    if (!engine) return;
    // The picture goes from alpha 172 to 255 while the cover slides away, both over
    // REVEAL_SECONDS.
    engine->TweenManager()
        .Color(picture, QColor(255, 255, 255, 255), REVEAL_SECONDS)
        .From(QColor(255, 255, 255, REVEAL_START_ALPHA));
    Element* cover = listGhostImages[k];
    engine->TweenManager().AnchorPosY(cover, -cover->Height(), REVEAL_SECONDS);
}

void WhoCompletedVoting::ResetVoters() {
    for (OnlyPlayerProfile* slot : listAnonymousVoters) {
        slot->GetElement()->SetActive(false);
        // A slot never shows last question's voter while this one's picture loads.
        slot->imgPlayerPfp->SetSprite(slot->placeHolder);
    }
    for (Element* cover : listGhostImages) {
        // A slide still running would carry the cover off again after it is put back.
        if (Engine* engine = GetEngine()) engine->TweenManager().Kill(cover);
        cover->SetAnchoredPosition({0, 0});
    }
}

// Rows of SLOTS_PER_ROW, centred; the card grows with the rows.
double WhoCompletedVoting::PanelHeight(int count) {
    // Rounds up to whole rows and keeps at least one, so an empty room still gets a card one row
    // high.
    const int rows = std::max(1, (std::min(count, MAX_PLAYERS) + SLOTS_PER_ROW - 1) / SLOTS_PER_ROW);
    // The fixed part is 110 + 24 + 48 = 182; two rows add 2 * SLOT_SIZE + SLOT_GAP to it.
    return HEADING_HEIGHT + PADDING / 2 + rows * SLOT_SIZE + (rows - 1) * SLOT_GAP + PADDING;
}

// Expects a count no larger than the slot pool, as OnEnable's limit gives it.
void WhoCompletedVoting::Layout(int count) {
    GetElement()->SetHeight(PanelHeight(count));
    for (int i = 0; i < count; ++i) {
        const int row = i / SLOTS_PER_ROW;
        // The last row may be short, and it is centred by its own width. Three slots in a row, for
        // instance, land at minus one step, 0 and plus one step, a step being SLOT_SIZE +
        // SLOT_GAP.
        const int inRow = std::min(SLOTS_PER_ROW, count - row * SLOTS_PER_ROW);
        const int column = i % SLOTS_PER_ROW;
        const double rowW = inRow * SLOT_SIZE + (inRow - 1) * SLOT_GAP;
        Element* slot = listAnonymousVoters[i]->GetElement();
        slot->SetAnchors({0.5, 1}, {0.5, 1});
        slot->SetPivot({0.5, 0.5});
        slot->SetAnchoredPosition({-rowW / 2 + SLOT_SIZE / 2 + column * (SLOT_SIZE + SLOT_GAP),
                                   -(SLOT_SIZE / 2 + row * (SLOT_SIZE + SLOT_GAP))});
    }
}
