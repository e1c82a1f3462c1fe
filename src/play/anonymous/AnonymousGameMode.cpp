/*
 * Runs the screen of one anonymous question from its opening to the tally. Create builds the whole
 * tree once, hidden; each enabling then resets the state, subscribes to the timer and server
 * events and plays the entry. A vote sends the answer and starts a chain of animations that ends
 * in the waiting panel, while a result event may cut in at any point and swap in the tally. Three
 * fields keep these paths apart: _canVote, _resultArrived and the showing number, which delayed
 * steps check before they touch the screen.
 */
#include "play/anonymous/AnonymousGameMode.h"

#include "app/core/CustomLog.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/RectMask.h"
#include "engine/components/ScrollRect.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "net/protocol/SocketPayloads.h"
#include "play/anonymous/AnonymousLook.h"
#include "play/anonymous/AnonymousResult.h"
#include "play/anonymous/AnonymousShowGhostLoading.h"
#include "play/anonymous/PlayerVoteSystemAnonymous.h"
#include "play/anonymous/QuestionCard.h"
#include "play/anonymous/ScrollCue.h"
#include "play/anonymous/WhoCompletedVoting.h"
#include "play/anonymous/timer/BusTimer.h"
#include "setup/entry/widgets/PlayerPillData.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <algorithm>

using namespace engine;
using design::UiKit;
using namespace anonymouslook;

namespace {
constexpr double TIMER_SCALE = 0.88;
constexpr double CLOSE_SIZE = 120;
constexpr double TITLE_Y = -420;
constexpr double TITLE_HEIGHT = 130;
constexpr double SUBTITLE_Y = -560;
constexpr double SUBTITLE_HEIGHT = 110;
constexpr double LOADER_TOP = 690;    // below the titles
constexpr double LOADER_GAP = 40;     // above the waiting panel
// Sets both the dock's height in Build and the list's inset in ResultListBottomInset, so the list
// keeps clear of the button when this changes.
constexpr double CONTINUE_DOCK_HEIGHT = 367;
// Between the lowest row shown and the host's Continue.
constexpr double CONTINUE_CLEARANCE = 32;
constexpr double RESULT_CONTENT_HEIGHT = 3200;
} // namespace

// The root is made inactive before the component is added, and Build runs before the view is
// handed out. OnEnable uses the built parts without null checks, so it must not run before Build
// has finished.
AnonymousGameMode* AnonymousGameMode::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("AnonymousGameMode"));
    root->Stretch();
    root->SetActive(false);
    auto* view = root->AddComponent<AnonymousGameMode>();
    view->Build();
    return view;
}

// ---------------------------------------------------------------------------------------------
// Building (drawing order: result under the question, the timer and close button on top)

void AnonymousGameMode::Build() {
    Element* root = GetElement();
    UiKit::Background(root);
    _rectSafeArea = UiKit::SafeFrame(root, QStringLiteral("rectSafeArea"), 0);

    // The result scrolls under the question box when a big room's rows do not fit.
    _rectResultScroll = _rectSafeArea->AddChild(QStringLiteral("rectResultScroll"));
    _rectResultScroll->Stretch();
    _rectResultScroll->AddComponent<RectMask>();
    Element* content = _rectResultScroll->AddChild(QStringLiteral("rectResultContent"));
    // Anchored and pivoted at the top edge, so the content hangs down from the viewport's top and
    // a change of height moves only its lower end.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5, 1});
    content->SetSizeDelta({0, RESULT_CONTENT_HEIGHT});
    auto* scroll = _rectResultScroll->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetViewport(_rectResultScroll);
    scroll->SetVertical(true);
    scroll->SetHorizontal(false);
    _resultCue = ScrollCue::Create(_rectResultScroll, scroll);

    // The players to vote for, hanging from the bottom.
    rectVoteSystem = _rectSafeArea->AddChild(QStringLiteral("rectVoteSystem"));
    rectVoteSystem->SetAnchors({0, 0}, {1, 0});
    rectVoteSystem->SetPivot({0.5, 0});
    rectVoteSystem->SetSizeDelta({-2 * design::margin, 1500});
    rectVoteSystem->SetAnchoredPosition({0, VOTE_PANEL_Y});
    playerVoteSystem = PlayerVoteSystemAnonymous::Create(rectVoteSystem);
    // The panel only reports which button was pressed; whether the vote counts is decided in
    // OnVoteCasted.
    playerVoteSystem->onVoteButton = [this](Element* button) { OnVoteCasted(button); };
    rectVoteSystem->SetActive(false);

    // The question box is placed in a design-height band hanging from the top, so its
    // (0, 828) lands at the same distance from the top on every phone.
    Element* questionArea = _rectSafeArea->AddChild(QStringLiteral("rectQuestionArea"));
    questionArea->SetAnchors({0, 1}, {1, 1});
    questionArea->SetPivot({0.5, 1});
    questionArea->SetSizeDelta({0, Engine::REFERENCE_HEIGHT});
    QuestionCard card = QuestionCard::Build(questionArea, QStringLiteral("rectQuestionBox"), CARD_SCALE);
    rectQuestionBox = card.box;
    txtQuestionNumber = card.number;
    txtQuestion = card.question;
    rectQuestionBox->SetAnchoredPosition({0, QUESTION_BOX_Y});
    rectQuestionBox->SetActive(false);

    // Makes one hidden title line across the safe area, less a margin on each side. The text comes
    // from the language key through LocalizedText, and the line stays inactive until AfterVote
    // slides it in.
    auto title = [this](const QString& name, const char* key, double y, double height, double size, bool bold) {
        Element* e = UiKit::Label(_rectSafeArea, name, QString(), size, design::inkOnDark, FontRole::Display, bold);
        e->SetAnchors({0, 1}, {1, 1});
        e->SetPivot({0.5, 1});
        e->SetSizeDelta({-2 * design::margin, height});
        e->SetAnchoredPosition({0, y});
        auto* text = e->GetComponent<Text>();
        text->SetMinFontSize(design::type::caption);
        text->SetRaycastTarget(false);
        LocalizedText::Attach(e, key);
        e->SetActive(false);
        return text;
    };
    txtTitle = title(QStringLiteral("txtTitle"), "ANON_VOTED_TITLE", TITLE_Y, TITLE_HEIGHT, design::type::title, true);
    txtSubTitle = title(QStringLiteral("txtSubTitle"), "ANON_VOTED_SUBTITLE", SUBTITLE_Y, SUBTITLE_HEIGHT,
                        design::type::body, false);

    // The ghost and its card between the titles and the waiting panel.
    _rectLoaderArea = _rectSafeArea->AddChild(QStringLiteral("rectLoaderArea"));
    _rectLoaderArea->Stretch();
    _loaderGhost = AnonymousShowGhostLoading::Create(_rectLoaderArea);

    whoCompletedVoting = WhoCompletedVoting::Create(_rectSafeArea, this, _loaderGhost);
    Element* waiting = whoCompletedVoting->GetElement();
    waiting->SetAnchors({0.5, 0}, {0.5, 0});
    waiting->SetPivot({0.5, 0});
    // Sized for the largest room, because the tree is built once for all questions. FitToScreen
    // works with the actual player count when it places the ghost's area above this panel.
    waiting->SetSizeDelta({Engine::REFERENCE_WIDTH - 2 * design::margin, WhoCompletedVoting::PanelHeight(MAX_PLAYERS)});
    waiting->SetAnchoredPosition({0, WAITING_PANEL_Y});

    // The host's Continue of the result, docked at the bottom.
    Element* dock = _rectSafeArea->AddChild(QStringLiteral("rectContinueDock"));
    dock->SetAnchors({0, 0}, {1, 0});
    dock->SetPivot({0.5, 0});
    dock->SetSizeDelta({0, CONTINUE_DOCK_HEIGHT});
    _rectContinueButton = UiKit::MakeButton(dock, QStringLiteral("rectContinueButton"), QString());
    _rectContinueButton->SetAnchors({0, 1}, {1, 1});
    _rectContinueButton->SetPivot({0.5, 1});
    _rectContinueButton->SetSizeDelta({-2 * design::margin, design::buttonHeight});
    _rectContinueButton->SetAnchoredPosition({0, AnonymousResult::CONTINUE_Y});
    if (Element* label = _rectContinueButton->Find(u"txtLabel")) LocalizedText::Attach(label, "Continue");

    // Comes after the question box and the Continue button because it is handed both.
    anonymousResult = AnonymousResult::Create(content, rectQuestionBox, _rectContinueButton);
    _rectResultScroll->SetActive(false);

    // Leave the game, top left beside the timer.
    rectCloseButton = _rectSafeArea->AddChild(QStringLiteral("rectCloseButton"));
    rectCloseButton->SetAnchors({0, 1}, {0, 1});
    rectCloseButton->SetPivot({0, 1});
    rectCloseButton->SetSizeDelta({CLOSE_SIZE, CLOSE_SIZE});
    rectCloseButton->SetAnchoredPosition({design::margin * 0.5, CLOSE_BUTTON_Y});
    auto* disc = rectCloseButton->AddComponent<Image>();
    disc->SetShape(ImageShape::Circle);
    disc->SetColor(design::veil);
    Element* cross = rectCloseButton->AddChild(QStringLiteral("imgClose"));
    cross->Place({0.5, 0.5}, {0, 0}, {72, 72});
    auto* crossImage = cross->AddComponent<Image>();
    crossImage->SetSprite(Sprite::Load(QStringLiteral("ui/icon-close")));
    crossImage->SetColor(design::inkOnDark);
    crossImage->SetRaycastTarget(false);
    auto* close = rectCloseButton->AddComponent<Button>();
    UiKit::StyleButton(close);
    close->OnClick.AddListener([this] { OnCloseButtonClick(); });
    rectCloseButton->SetActive(false);

    // Added last to the safe area, so it is drawn over the other parts.
    busTimer = BusTimer::Create(_rectSafeArea);
    busTimer->GetElement()->SetScale(TIMER_SCALE);
}

// The vote panel and the ghost's area follow the phone's height and the room's size.
void AnonymousGameMode::FitToScreen() {
    const double safeHeight = _rectSafeArea->Height();
    // The panel takes the height left above its bottom offset and below the room kept at the top,
    // but never less than 600, so a very short screen still gets a usable panel.
    rectVoteSystem->SetHeight(std::max(600.0, safeHeight - VOTE_PANEL_Y - VOTE_PANEL_TOP_ROOM));
    const int n = DataManager::Instance ? DataManager::Instance->GetPlayerCount() : 0;
    // Top edge of the waiting panel plus a gap, measured from the safe bottom. A panel 500 high
    // gives 186 + 500 + 40 = 726.
    const double waitingTop = WAITING_PANEL_Y + WhoCompletedVoting::PanelHeight(n) + LOADER_GAP;
    _rectLoaderArea->SetAnchors({0, 0}, {1, 1});
    // The area stretches with its parent, so the size is what to take off: 690 at the top and
    // waitingTop at the bottom. Taking 690 + 726 = 1416 off evenly would cut 708 from each end;
    // moving the centre up by (726 - 690) / 2 = 18 makes the cuts 690 and 726.
    _rectLoaderArea->SetSizeDelta({0, -(LOADER_TOP + waitingTop)});
    _rectLoaderArea->SetAnchoredPosition({0, (waitingTop - LOADER_TOP) / 2});
}

// ---------------------------------------------------------------------------------------------
// Opening

void AnonymousGameMode::OnEnable() {
    // Raised first, so callbacks left over from the last showing no longer match. The view object
    // is reused, so a weak reference alone could not tell two showings apart.
    ++_showing;
    DataManager* data = DataManager::Instance;
    Engine* engine = GetEngine();
    Tweens& tweens = engine->TweenManager();

    // 1. A fresh question: this phone may vote, nobody has voted yet.
    _canVote = true;
    if (GameManager* game = GameManager::Instance) game->SetGameState(GameState::Game);
    whoCastedTheirVote.clear();

    // 2. The question.
    const std::string number = data ? data->GetQuestionNumber() : std::string("0");
    const int total = data ? data->GetTotalQuestions() : 0;
    txtQuestionNumber->SetText(QString::fromStdString(number) + QStringLiteral("/") + QString::number(total));
    txtQuestion->SetText(data ? QString::fromStdString(data->GetQuestionText()) : QString());

    // 3. The timer starts over; the screen listens while it is visible.
    busTimer->ResetTimer();
    // Added at each opening and cleared in OnDisable. Without that pairing a second showing would
    // handle every event twice.
    _subscriptions += BusTimer::OnLocalTimerEnded.Subscribe([this] { OnLocalTimerEnd(); });
    _subscriptions += SocketHandlerManager::OnVoteCasted.Subscribe(
        [this](const std::string& voter, const std::string& candidate) { SomeoneCastedVote(voter, candidate); });
    _subscriptions += SocketHandlerManager::OnResultArrival.Subscribe([this] { OnResultArrived(); });

    // 4. Nothing of the last showing stays up.
    SetResultPanelVisible(false);
    _resultArrived = false;
    if (ViewManager::Instance) ViewManager::Instance->LanguageSelectorVisible(false, false);
    txtTitle->GetElement()->SetActive(false);
    txtSubTitle->GetElement()->SetActive(false);
    whoCompletedVoting->GetElement()->SetActive(false);
    whoCompletedVoting->ResetVoters();
    // Must come before the entry below, which reads the vote panel's height for its starting
    // point.
    FitToScreen();

    // 5. Entry.
    for (Element* e : {rectVoteSystem, rectQuestionBox, rectCloseButton, txtTitle->GetElement(),
                       txtSubTitle->GetElement()})
        tweens.Kill(e);
    // The panel's pivot is its bottom edge, so starting at minus its own height puts it wholly
    // below the safe area before it rises to VOTE_PANEL_Y.
    rectVoteSystem->SetActive(true);
    tweens.AnchorPosY(rectVoteSystem, VOTE_PANEL_Y, ENTRY_SECONDS)
        .From(-rectVoteSystem->Height())
        .SetEase(Ease::OutElastic);
    busTimer->BringBusTimer(true);
    // The entry animates only X. Y is put back by hand because the slide-out after a vote moves
    // the box towards the bottom.
    rectQuestionBox->SetAnchoredPosition({0, QUESTION_BOX_Y});
    rectQuestionBox->SetActive(true);
    tweens.AnchorPosX(rectQuestionBox, 0, ENTRY_SECONDS)
        .From(Extensions::PositionOutRight(rectQuestionBox).x)
        .SetEase(Ease::OutElastic);
    rectCloseButton->SetActive(true);
    // The pivot is the top edge, so starting at plus its height puts the button just above the
    // safe area.
    tweens.AnchorPosY(rectCloseButton, CLOSE_BUTTON_Y, ENTRY_SECONDS)
        .From(rectCloseButton->Height())
        .SetEase(Ease::OutElastic);
}

// A hidden screen hears no events. A result that arrives meanwhile does not reach it, and the next
// OnEnable starts from the opening again.
void AnonymousGameMode::OnDisable() {
    _subscriptions.Clear();
    _afterVote.Reset();
}

// ---------------------------------------------------------------------------------------------
// Vote

void AnonymousGameMode::OnVoteCasted(Element* objVoteButton) {
    // Closed by an earlier vote or by the end of the local timer, whichever comes first; only
    // OnEnable opens it again.
    if (!_canVote) return;
    _canVote = false; // one vote per question and phone

    PlayerPillData* pill = playerVoteSystem->PillOf(objVoteButton);
    DataManager* data = DataManager::Instance;
    if (!pill || !data) {
        CustomLog::LogError(TAG, "A vote button outside the vote panel was pressed");
        return;
    }
    // The question number is kept as text but sent as an integer. It must begin with digits, since
    // std::stol throws otherwise.
    const std::int32_t queNo = std::int32_t(std::stol(data->GetQuestionNumber()));
    if (GameManager* game = GameManager::Instance)
        game->EmitSocketEvent(EmitType::answer, SocketPayloads::Answer(queNo, pill->playerID, std::nullopt));

    // Press, release, tilt; then, unless the result came first, off with the question and on
    // with the waiting panel.
    Tweens& tweens = GetEngine()->TweenManager();
    objVoteButton->SetAsLastSibling(); // the grown pill goes over its neighbours
    // The callbacks below run long after this call, when the view or the button may be gone. They
    // hold weak references and the showing number by value, and check them again at each stage.
    WeakRef<AnonymousGameMode> self(this);
    WeakRef<Element> button(objVoteButton);
    const unsigned showing = _showing;
    tweens.Scale(objVoteButton, PRESS_SCALE, PRESS_SECONDS).SetEase(Ease::OutElastic).OnComplete([=] {
        AnonymousGameMode* view = self.Get();
        Element* pressed = button.Get();
        if (!view || !pressed || !view->IsShowing(showing)) return;
        // The next stage starts only from the end of the last one, so the tilt never runs while
        // the pill is still growing or shrinking.
        view->GetEngine()->TweenManager().Scale(pressed, 1, RELEASE_SECONDS).OnComplete([=] {
            AnonymousGameMode* v = self.Get();
            if (!v || !v->IsShowing(showing)) return;
            Sequence tilt = v->GetEngine()->TweenManager().CreateSequence(v->rectVoteSystem);
            v->playerVoteSystem->TiltAll(tilt);
            tilt.OnComplete([=] {
                AnonymousGameMode* w = self.Get();
                // Once the result is in, ShowResults clears the question itself, so the slide-out
                // and the waiting panel are skipped.
                if (!w || !w->IsShowing(showing) || w->_resultArrived) return;
                Extensions::AnimateOutBottom(w->rectVoteSystem, SLIDE_OUT_SECONDS);
                Extensions::AnimateOutBottom(w->rectQuestionBox, SLIDE_OUT_SECONDS);
                // The handle is kept so that OnResultArrived can drop it and
                // IsAfterVoteRoutineRunning can report on it.
                w->_afterVote = w->StartRoutine(w->AfterVote(showing));
            });
        });
    });
}

Routine AnonymousGameMode::AfterVote(unsigned showing) {
    if (_resultArrived) co_return;
    // Counts from the start of the slide-out. That takes 0.5 s, so the titles follow about half a
    // second after the question has left.
    co_await WaitForSeconds(AFTER_VOTE_WAIT);
    // Asked again because anything may have happened during the wait. If the vote was cast in
    // showing 3 and the screen has since reopened as showing 4, the numbers differ and the routine
    // ends without touching the new question.
    if (!IsShowing(showing) || _resultArrived) co_return;
    Tweens& tweens = GetEngine()->TweenManager();
    // Title and subtitle start a screen width away on opposite sides, the title from the right and
    // the subtitle from the left, and meet in the middle.
    const double width = double(Screen::Width());
    txtTitle->GetElement()->SetActive(true);
    tweens.AnchorPosX(txtTitle->GetElement(), 0, TITLES_SECONDS).From(width).SetEase(Ease::OutElastic);
    txtSubTitle->GetElement()->SetActive(true);
    tweens.AnchorPosX(txtSubTitle->GetElement(), 0, TITLES_SECONDS).From(-width).SetEase(Ease::OutElastic);
    ShowWhoCompletedVoting();
}

// The panel is pivoted at its bottom, so it starts with its top edge at the safe bottom and rises
// to WAITING_PANEL_Y.
void AnonymousGameMode::ShowWhoCompletedVoting() {
    Element* panel = whoCompletedVoting->GetElement();
    panel->SetActive(true);
    GetEngine()->TweenManager()
        .AnchorPosY(panel, WAITING_PANEL_Y, WAITING_PANEL_SECONDS)
        .From(-panel->Height())
        .SetEase(Ease::OutElastic);
}

// Voters are kept in order of arrival, with no check for repeats. The candidate is not stored, so
// this list cannot tell who was voted for.
void AnonymousGameMode::SomeoneCastedVote(const std::string& voter, const std::string& /*candidate*/) {
    whoCastedTheirVote.push_back(voter);
}

// Only closes the voting. The question stays up until the server's result arrives, and an
// animation already started by a vote runs on.
void AnonymousGameMode::OnLocalTimerEnd() { _canVote = false; }

// ---------------------------------------------------------------------------------------------
// Result

void AnonymousGameMode::OnResultArrived() {
    if (_resultArrived) return; // a repeated result event
    // Set before anything else, so vote animations that finish during the result delay see it and
    // stop.
    _resultArrived = true;
    // Back from a reconnection: whatever was animating is stale.
    if (DataManager::reconnectionTime != DataManager::RECONNECTION_TIME_NONE)
        GetEngine()->TweenManager().KillAll();
    // Must come before StartRoutine, or it would stop the new routine too. It also ends a waiting
    // AfterVote, which would otherwise bring up the titles just before the tally.
    StopAllRoutines();
    _afterVote.Reset();
    StartRoutine(ShowResultsLater());
}

Routine AnonymousGameMode::ShowResultsLater() {
    co_await WaitForSeconds(RESULT_DELAY);
    ShowResults();
}

// Takes down the timer and each part of the voting and waiting stages, whichever was up, so it
// works whether or not this phone voted. The close button is left alone, so the player can still
// leave from the result.
void AnonymousGameMode::ShowResults() {
    busTimer->GetElement()->SetActive(false);
    rectVoteSystem->SetActive(false);
    // The box was also handed to AnonymousResult in Build, so a slide still running on it is ended
    // before the result is shown.
    GetEngine()->TweenManager().Kill(rectQuestionBox);
    rectQuestionBox->SetActive(false);
    whoCompletedVoting->GetElement()->SetActive(false);
    txtTitle->GetElement()->SetActive(false);
    txtSubTitle->GetElement()->SetActive(false);
    SetResultPanelVisible(true);
}

double AnonymousGameMode::ResultListBottomInset(bool host) {
    // Phones that do not host get the full height, since no room is needed for the button.
    if (!host) return 0;
    // The button's top: the dock's height less the button's drop from the dock's top.
    return CONTINUE_DOCK_HEIGHT + AnonymousResult::CONTINUE_Y + CONTINUE_CLEARANCE;
}

void AnonymousGameMode::SetResultPanelVisible(bool visible) {
    if (visible) {
        // The list ends above the host's Continue, so no row ever lies under it.
        const double inset = ResultListBottomInset(DataManager::Instance && DataManager::Instance->IsHost());
        // Starts from the full area each time, so an inset from an earlier showing as host does
        // not carry over.
        _rectResultScroll->Stretch();
        // The size change takes half the inset from each end, and the shift up by the other half
        // restores the top edge. An inset of 300 takes off 150 and 150, then moving up 150 leaves
        // 0 at the top and 300 at the bottom.
        _rectResultScroll->SetSizeDelta({0, -inset});
        _rectResultScroll->SetAnchoredPosition({0, inset / 2});
        // 1 is the top of the list, so a new result does not open at the last one's scroll
        // position.
        if (auto* scroll = _rectResultScroll->GetComponent<ScrollRect>()) scroll->SetVerticalNormalizedPosition(1);
        _rectResultScroll->SetActive(true);
        anonymousResult->GetElement()->SetActive(true);
        // Refreshed last, when the list has its final size and its content is active.
        _resultCue->Refresh();
    } else {
        anonymousResult->GetElement()->SetActive(false);
        _rectResultScroll->SetActive(false);
        _resultCue->Refresh();
    }
}

bool AnonymousGameMode::IsResultPanelVisible() const {
    // Asks for the whole chain of parents, so a hidden scroll area or a hidden screen also counts
    // as not visible.
    return anonymousResult->GetElement()->ActiveInHierarchy();
}

void AnonymousGameMode::OnCloseButtonClick() {
    // Leaving is left to GameManager, which is given this screen's timer; without a GameManager
    // the press does nothing.
    if (GameManager* game = GameManager::Instance) game->LeaveBattle(busTimer);
}
