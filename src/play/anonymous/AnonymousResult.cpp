/*
 * Shows the vote shares of a question as a growing panel of rows with a ghost under it. Build
 * makes the largest number of rows once, and each time the panel is enabled it resets them, turns
 * on as many as the result fills, sizes the panel and the scrolling content, and starts a routine
 * for the delayed part. That routine brings the question box back, writes bars and percentages,
 * and only then settles _hostContinue, whose two callbacks show and withdraw the Continue button.
 * The three row lists share one index, which is also the index into the store's result list.
 */
#include "play/anonymous/AnonymousResult.h"

#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Slider.h"
#include "engine/components/Text.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "play/anonymous/AnonymousLook.h"
#include "play/anonymous/AnonymousResultPlayerItem.h"
#include "play/anonymous/AnonymousShowGhostResult.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using namespace anonymouslook;

namespace {
constexpr double GHOST_BLOCK_WIDTH = 720;
constexpr double GHOST_BLOCK_HEIGHT = 440;
// Room under the ghost; the list itself ends above the host's Continue.
constexpr double CONTENT_BOTTOM_ROOM = 64;
constexpr double ROW_SIDE = 56;
} // namespace

// A step of one row adds 200 to the panel, the same as ROW_PITCH. Ten rows give 1830 + 400 = 2230
// and a ghost y of -2650.35 - 400 = -3050.35. Three rows or fewer, zero included, share the
// smallest size at the end.
AnonymousResult::Layout AnonymousResult::LayoutFor(int rows) {
    switch (rows) {
    case 4: return {1030, -1879.35};
    case 5: return {1230, -2122.35};
    case 6: return {1430, -2377.35};
    case 7: return {1630, -2584.35};
    case 8: return {1830, -2650.35};
    default: break;
    }
    // Rooms of more than 8 keep growing by a row's 200 rather than squeezing 9-12 rows into the
    // 3-row size: every player's row stays on the panel and the ghost below the last one.
    if (rows > 8) return {1830 + 200.0 * (rows - 8), -2650.35 - 200.0 * (rows - 8)};
    return {830, -1666.35};
}

// Cutting instead of rounding means the shown shares need not add up to 100: one vote of three is
// 33.33 and shows 33, so three such rows make 99. A count of 5 out of 4 gives 125 and is clamped
// to 100.
int AnonymousResult::DisplayPercentage(int voteCount, int totalVotes) {
    if (totalVotes <= 0) return 0;
    const float share = float(voteCount) / float(totalVotes) * 100.0f;
    // A count above the total or below zero is the server's mistake; show a share that can be.
    return std::clamp(static_cast<int>(std::trunc(share)), 0, 100);
}

AnonymousResult* AnonymousResult::Create(Element* content, Element* questionBox, Element* continueButton) {
    Element* root = content->AddChild(QStringLiteral("anonymousResult"));
    // Switched off before the component goes on, because OnEnable dereferences the ghost and the
    // question box, which are set only by the lines below and by Build.
    root->SetActive(false);
    auto* result = root->AddComponent<AnonymousResult>();
    result->rectQuestionBox = questionBox;
    result->rectContinueButton = continueButton;
    result->Build(content);
    return result;
}

void AnonymousResult::Build(Element* content) {
    Element* panel = GetElement();
    panel->SetAnchors({0, 1}, {1, 1});
    panel->SetPivot({0.5, 1});
    panel->SetSizeDelta({-2 * design::margin, RESET_HEIGHT});
    panel->SetAnchoredPosition({0, -RESULT_PANEL_TOP});
    auto* card = panel->AddComponent<Image>();
    card->SetCornerRadius(design::radius::card);
    card->SetColor(design::veil);
    card->SetRaycastTarget(true); // the rows scroll when dragged anywhere on the panel

    // All MAX_PLAYERS rows are built up front and later only switched on or off. The bar colour
    // follows the row's position, not the player. Tops lie 200 apart and rows are 172 high, which
    // leaves a gap of 28.
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        AnonymousResultPlayerItem* row =
            AnonymousResultPlayerItem::Create(panel, QStringLiteral("resultRow%1").arg(i), design::Bar(i));
        Element* e = row->GetElement();
        e->SetAnchors({0, 1}, {1, 1});
        e->SetPivot({0.5, 1});
        e->SetSizeDelta({-2 * ROW_SIDE, ROW_HEIGHT});
        e->SetAnchoredPosition({0, -(RESULT_ROWS_TOP + i * ROW_PITCH)});
        listPlayers.push_back(row);
        listVoteSlider.push_back(row->sliPlayerVote);
        listVoteValue.push_back(row->txtVotePercentage);
    }

    // The ghost block hangs under the content beside the panel, not inside it, so hiding the panel
    // does not hide the ghost; OnDisable has to do that.
    rectGhostModuleParent = content->AddChild(QStringLiteral("rectGhostModuleParent"));
    rectGhostModuleParent->SetAnchors({0.5, 1}, {0.5, 1});
    rectGhostModuleParent->SetPivot({0.5, 1});
    rectGhostModuleParent->SetSizeDelta({GHOST_BLOCK_WIDTH, GHOST_BLOCK_HEIGHT});
    rectGhostModuleParent->SetAnchoredPosition({0, LayoutFor(8).ghostBlockY});
    anonymousGhost = AnonymousShowGhostResult::Create(rectGhostModuleParent);

    if (rectContinueButton) {
        if (auto* button = rectContinueButton->GetComponent<Button>())
            button->OnClick.AddListener([this] { OnContinueButtonClicked(); });
        rectContinueButton->SetActive(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Opening

void AnonymousResult::OnEnable() {
    // Gives this showing its one "changeQuestion"; OnContinueButtonClicked uses it up.
    _canChangeQuestion = true;
    _hostContinue.Reset();
    _subscriptions += SocketHandlerManager::OnHostChanged.Subscribe([this] { _hostContinue.HostChanged(); });
    anonymousGhost->GetElement()->SetActive(false);
    ResetResultScreen();
    // The slide is stopped before the box is hidden, so that it does not go on moving the box
    // until SetVoteValues brings it back.
    if (Engine* engine = GetEngine()) engine->TweenManager().Kill(rectQuestionBox);
    rectQuestionBox->SetActive(false);

    DataManager* data = DataManager::Instance;
    const int n = data ? data->GetPlayerCount() : 0;
    _totalPlayers = n;
    // Gives the reference below something to bind to when there is no store; the screen then opens
    // with zero rows.
    const std::vector<SocketModels::Users> empty;
    const std::vector<SocketModels::Users>& users = data ? data->GetResultData() : empty;
    // One row per roster player, each showing the result entry of the same index.
    _rows = std::min({n, int(users.size()), MAX_PLAYERS});
    if (_rows < n)
        CustomLog::LogWarning(TAG, "Result lists " + std::to_string(users.size()) + " players for a room of " +
                                       std::to_string(n) + "; showing " + std::to_string(_rows) + " rows");
    for (int i = 0; i < _rows; ++i) {
        listPlayers[i]->GetElement()->SetActive(true);
        listPlayers[i]->SetPlayerData(users[i].name, users[i].id, users[i].profile);
    }
    anonymousGhost->ShowGhostForResults();
    SetPositionAndHeight(_rows);
    StartRoutine(SetVoteValues(_rows));
}

void AnonymousResult::OnDisable() {
    _subscriptions.Clear();
    anonymousGhost->GetElement()->SetActive(false);
    if (rectContinueButton) rectContinueButton->SetActive(false);
}

// Hides all the rows, so OnEnable must call this before it switches on the ones it needs.
void AnonymousResult::ResetResultScreen() {
    for (AnonymousResultPlayerItem* row : listPlayers) row->GetElement()->SetActive(false);
    if (Engine* engine = GetEngine()) engine->TweenManager().Height(GetElement(), RESET_HEIGHT, SIZE_SECONDS);
    for (Slider* bar : listVoteSlider) {
        // A bar tween left from an earlier showing would write over the starting value set next,
        // so it is stopped first.
        if (Engine* engine = GetEngine()) engine->TweenManager().Kill(bar);
        bar->SetMaxValue(1);
        bar->SetValue(STUB);
    }
    for (Text* value : listVoteValue) {
        value->GetElement()->SetAnchoredPositionX(VALUE_X);
        value->SetText(QStringLiteral("0%"));
    }
}

// The ghost and the panel glide to their places over the same time, while the content gets its
// final height at once. Without an engine only the content is sized.
void AnonymousResult::SetPositionAndHeight(int numberOfPlayers) {
    const Layout layout = LayoutFor(numberOfPlayers);
    if (Engine* engine = GetEngine()) {
        engine->TweenManager().AnchorPosY(rectGhostModuleParent, layout.ghostBlockY, SIZE_SECONDS);
        engine->TweenManager().Height(GetElement(), layout.panelHeight, SIZE_SECONDS);
    }
    FitContent(layout);
}

// The scrolling content reaches below the ghost, with room for the host's button.
void AnonymousResult::FitContent(const Layout& layout) {
    Element* content = GetElement()->Parent();
    if (!content) return;
    // Both candidates are distances from the content's top; the ghost's y is negative, hence the
    // sign change. For 8 rows the panel ends at 810 + 1830 = 2640 and the ghost at 2650.35 + 440 =
    // 3090.35, so the content becomes 3154.35 high.
    const double bottom = std::max(RESULT_PANEL_TOP + layout.panelHeight, -layout.ghostBlockY + GHOST_BLOCK_HEIGHT);
    content->SetHeight(bottom + CONTENT_BOTTOM_ROOM);
}

// ---------------------------------------------------------------------------------------------
// Vote values

Routine AnonymousResult::SetVoteValues(int rows) {
    co_await WaitForSeconds(BOX_WAIT);
    Tweens& tweens = GetEngine()->TweenManager();
    rectQuestionBox->SetActive(true);
    // The box may have been stopped mid-slide by the result; it comes back centred.
    rectQuestionBox->SetAnchoredPositionX(0);
    const double fromY = Extensions::PositionOutUp(rectQuestionBox).y;
    tweens.AnchorPosY(rectQuestionBox, BOX_Y, BOX_SECONDS).From(fromY).SetEase(Ease::OutElastic);

    DataManager* data = DataManager::Instance;
    if (!data) co_return;
    const std::vector<SocketModels::Users>& users = data->GetResultData();
    // The result is read afresh after the wait and may be shorter than when the rows were counted,
    // so the count is cut again before indexing.
    rows = std::min(rows, int(users.size()));
    const int total = data->GetTotalVoteCasted();
    const int maxVotes = data->GatMaxVoteCasted();
    const float top = data->GetMaxVotePercentage();
    for (int i = 0; i < rows; ++i) {
        const SocketModels::Users& u = users[i];
        // Has to come before the branch below, which sets the maximum and value of the same bar
        // again; those later settings are the ones that stay.
        listPlayers[i]->SetPlayerVoteInformation(u.voteCount, maxVotes);
        const int p = DisplayPercentage(u.voteCount, total);
        Slider* bar = listVoteSlider[i];
        // The largest share becomes the full length of a bar. NaN fails the first test and
        // infinity the second, so neither can become a slider's maximum.
        if (top > 0 && std::isfinite(top)) {
            const double stub = STUB * double(top);
            bar->SetMaxValue(top);
            bar->SetValue(stub);
            // With a top of 50 the stub is 15: a share of 25 grows from 15 to 25, while a share of
            // 10 stays at 15 because the tween would run backwards. The label shows the true share
            // either way.
            if (stub < p) tweens.Value(bar, p, BAR_SECONDS).From(stub);
        } else {
            bar->SetMaxValue(1);
            bar->SetValue(STUB);
        }
        listVoteValue[i]->SetText(QString::number(p) + QStringLiteral("%"));
    }

    _hostContinue.Settle();
}

// The button is switched on only after the wait, so stopping the routine during the wait keeps it
// hidden.
Routine AnonymousResult::ShowContinueAfterWait() {
    if (!rectContinueButton) co_return;
    co_await WaitForSeconds(AppConstants::CONTINUE_BUTTON_WAIT);
    rectContinueButton->SetActive(true);
    GetEngine()
        ->TweenManager()
        .AnchorPosY(rectContinueButton, CONTINUE_Y, CONTINUE_SECONDS)
        .From(-rectContinueButton->Height())
        .SetEase(Ease::OutElastic);
}

void AnonymousResult::WithdrawContinue() {
    // The routine is stopped first; one still waiting would otherwise switch the button on again
    // after it is hidden here. The tween is stopped as well, since the slide may already be
    // running.
    StopRoutine(_continueRoutine);
    if (!rectContinueButton) return;
    if (Engine* engine = GetEngine()) engine->TweenManager().Kill(rectContinueButton);
    rectContinueButton->SetActive(false);
}

void AnonymousResult::OnContinueButtonClicked() {
    if (!_canChangeQuestion) return;
    // Cleared before sending, so a second tap on the same showing returns above. In this class
    // only OnEnable sets it again.
    _canChangeQuestion = false;
    if (GameManager* game = GameManager::Instance) game->EmitSocketEvent(EmitType::changeQuestion);
}
