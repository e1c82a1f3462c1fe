/*
 * Runs one question in which the room votes for a player, from an animated opening through voting
 * to the result. Build makes the elements once; OnEnable resets what the previous showing left,
 * subscribes to events and starts a chain in which the end of one step launches the next, up to
 * the boxes and the timer. Tile taps go through OnVoteCasted and out as socket events.
 * DisplayResult breaks the chain off, waits, fixes the layout and passes to ResultSequence.
 * _resultTaken stops late opening callbacks, while _resultArrived turns away further result
 * events.
 */
#include "play/battle/exposed/ExposedGameMode.h"

#include "app/App.h"
#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Element.h"
#include "engine/core/Screen.h"
#include "engine/core/Waits.h"
#include "engine/design/Theme.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "net/protocol/SocketPayloads.h"
#include "play/anonymous/timer/BusTimer.h"
#include "play/battle/exposed/ExposedVoter.h"
#include "play/battle/exposed/ExposedWhoVotedMe.h"
#include "play/battle/exposed/PlayerVoteSystemExposed.h"
#include "setup/entry/widgets/CustomGridLayout.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <charconv>

using namespace engine;

namespace {

// ---- Layout (canvas units; the tables' positions are fixed, these are ours) --------------------
constexpr double CLOSE_SIZE = 96;
constexpr Vector2 CLOSE_POSITION{32, -70};
constexpr double TITLE_Y = -500;    // from the canvas top, clear of the timer and Continue
constexpr double SUBTITLE_Y = -590;
constexpr double CARD_TOP = -640;   // the question card hangs from the canvas top
// Hung at -640 and 300 high, the card reaches down to -940.
constexpr Vector2 CARD_SIZE{1156, 300};
constexpr double GIRL_BOX_WIDTH = 1156;
constexpr double GIRL_BOX_TITLE_TOP = 28;
constexpr double VOTE_GRID_TOP = 130;
constexpr double WINNER_FRAME_SIZE = 340;
constexpr double WINNER_FRAME_TOP = 20;
// The positions in the result box are measured down from its top and follow on from each other:
// the frame ends at 20 + 340 = 360, the winner text runs from 370 to 494, and the self-vote line
// from 498 to 560.
constexpr double WINNER_TEXT_TOP = 370;
constexpr double WINNER_TEXT_HEIGHT = 124;
constexpr double SELF_VOTE_TOP = 498;
constexpr double SELF_VOTE_HEIGHT = 62;
constexpr double VOTE_GRID_BOTTOM = 120; // below the grid: the girl figure sits on the corner
constexpr double VOTERS_TOP_BELOW_TOP = 518; // the voters panel starts under the result line
constexpr double VOTERS_BOTTOM = 120; // clear of the girl figure on the corner
constexpr double CONTINUE_WIDTH = 640;
// Used for both halves of the tap animation, shrink and regrow, so the whole takes 0.3 seconds.
constexpr double VOTE_SHRINK_DURATION = 0.15;

// Reads the leading digits and stops at the first other character, so "12a" gives 12. Text without
// a leading number, or a number too large for 32 bits, leaves the initial 0, because from_chars
// reports the error without touching the value.
std::int32_t ParseQuestionNumber(const std::string& text) {
    std::int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Gives up being a raycast target, so a decoration does not take taps meant for what lies under
// it; the close icon, for example, sits on its button.
Element* MakeSpriteElement(Element* parent, const QString& name, const QString& sprite, Vector2 size) {
    Element* e = parent->AddChild(name);
    e->SetSize(size);
    auto* image = e->AddComponent<Image>();
    image->SetSprite(Sprite::Load(sprite));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return e;
}

// minSize is the floor for shrinking long text. Passing the same value as fontSize, as the
// question number does, keeps the size fixed.
Text* MakeText(Element* parent, const QString& name, double fontSize, const QColor& color, FontRole role, bool bold,
               double minSize) {
    Element* e = design::UiKit::Label(parent, name, QString(), fontSize, color, role, bold);
    auto* text = e->GetComponent<Text>();
    text->SetMinFontSize(minSize);
    text->SetWrap(true);
    text->SetAlignment(TextAnchor::MiddleCenter);
    return text;
}

} // namespace

// ================================================================================================
// Building
// ================================================================================================

ExposedGameMode* ExposedGameMode::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("ExposedGameMode"));
    root->Stretch();
    // Inactive before the component is added: OnEnable uses the elements that Build creates, so it
    // must not run ahead of Build.
    root->SetActive(false);
    auto* view = root->AddComponent<ExposedGameMode>();
    view->Build();
    return view;
}

void ExposedGameMode::Build() {
    Element* root = GetElement();
    design::UiKit::Background(root);

    // Title pair of the opening.
    rectTextTitle = design::UiKit::Title(root, QStringLiteral("rectTextTitle"), QString());
    rectTextTitle->SetAnchors({0.5, 1}, {0.5, 1});
    rectTextTitle->SetSizeDelta({GIRL_BOX_WIDTH, 110});
    rectTextTitle->SetAnchoredPosition({0, TITLE_Y});
    LocalizedText::Attach(rectTextTitle, "EXPOSED_TITLE");
    rectTextSubTitle = design::UiKit::Label(root, QStringLiteral("rectTextSubTitle"), QString(), design::type::body,
                                            design::inkOnDark);
    rectTextSubTitle->SetAnchors({0.5, 1}, {0.5, 1});
    rectTextSubTitle->SetSizeDelta({GIRL_BOX_WIDTH, 64});
    rectTextSubTitle->SetAnchoredPosition({0, SUBTITLE_Y});
    rectTextSubTitle->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    LocalizedText::Attach(rectTextSubTitle, "EXPOSED_SUBTITLE");

    // The boy's box: the question card.
    rectTxtBoxBoy = design::UiKit::MakeCard(root, QStringLiteral("rectTxtBoxBoy"));
    rectTxtBoxBoy->SetAnchors({0.5, 1}, {0.5, 1});
    rectTxtBoxBoy->SetPivot({0.5, 1});
    rectTxtBoxBoy->SetSizeDelta(CARD_SIZE);
    rectTxtBoxBoy->SetAnchoredPosition({0, CARD_TOP});
    {
        Element* tab = rectTxtBoxBoy->AddChild(QStringLiteral("rectQuestionTab"));
        tab->SetAnchors({0.5, 1}, {0.5, 1});
        tab->SetPivot({0.5, 1});
        tab->SetSizeDelta({220, 64});
        tab->SetAnchoredPosition({0, -20});
        auto* tabImage = tab->AddComponent<Image>();
        tabImage->SetShape(ImageShape::Pill);
        tabImage->SetColor(design::accent);
        txtQuestionNumber = MakeText(tab, QStringLiteral("txtQuestionNumber"), design::type::caption, design::ink,
                                     FontRole::Display, true, design::type::caption);
        txtQuestionNumber->GetElement()->Stretch();
        txtQuestion = MakeText(rectTxtBoxBoy, QStringLiteral("txtQuestion"), design::type::question, design::ink,
                               FontRole::Display, true, design::type::questionMin);
        Element* q = txtQuestion->GetElement();
        q->Stretch();
        // Below the tab, clear of the boy figure that sits on the bottom-right corner.
        q->SetSizeDelta({-2 * 56, -(92 + 28)});
        // The stretched text is 300 - 120 = 180 high and its centre moves down by 32, so it runs
        // from 92 below the card's top to 28 above its bottom.
        q->SetAnchoredPosition({0, -(92 - 28) / 2.0});
    }

    // The girl's box: the vote grid while voting, the result afterwards. Hangs from the bottom.
    rectTxtBoxGirl = design::UiKit::MakeCard(root, QStringLiteral("rectTxtBoxGirl"));
    rectTxtBoxGirl->SetAnchors({0.5, 0}, {0.5, 0});
    // Anchor and pivot are both on the bottom edge, so a change of height moves the top edge and
    // leaves the bottom in place. The later height changes and the slide-out positions depend on
    // this.
    rectTxtBoxGirl->SetPivot({0.5, 0});
    rectTxtBoxGirl->SetSizeDelta({GIRL_BOX_WIDTH, originalHeight});
    rectTxtBoxGirl->SetAnchoredPosition({0, GIRL_BOX_RESULT_Y});
    {
        Element* title = design::UiKit::Label(rectTxtBoxGirl, QStringLiteral("objGirlTxtBoxTitle"), QString(),
                                              design::type::body, design::ink, FontRole::Display, true);
        title->SetAnchors({0.5, 1}, {0.5, 1});
        title->SetPivot({0.5, 1});
        title->SetSizeDelta({GIRL_BOX_WIDTH - 2 * design::margin, 90});
        title->SetAnchoredPosition({0, -GIRL_BOX_TITLE_TOP});
        title->GetComponent<Text>()->SetMinFontSize(design::type::caption);
        LocalizedText::Attach(title, "EXPOSED_VOTE_TITLE");
        objGirlTxtBoxTitle = title;

        // The tiles hand their element back through this callback, which makes OnVoteCasted the
        // one handler for all of them.
        playerVoteSystem = PlayerVoteSystemExposed::Create(rectTxtBoxGirl, [this](Element* tile) { OnVoteCasted(tile); });
        Element* grid = playerVoteSystem->GetElement();
        grid->SetAnchors({0.5, 1}, {0.5, 1});
        grid->SetPivot({0.5, 1});
        grid->SetSizeDelta({GIRL_BOX_WIDTH, 0});
        grid->SetAnchoredPosition({0, -VOTE_GRID_TOP});
        playerVoteSystem->Grid()->rectImageBG->GetComponent<Image>()->SetColor(design::inkMuted.lighter(185));

        objPlayerPlaceHolder = MakeSpriteElement(rectTxtBoxGirl, QStringLiteral("objPlayerPlaceHolder"),
                                                 QStringLiteral("ui/winner-frame"), {WINNER_FRAME_SIZE, WINNER_FRAME_SIZE});
        objPlayerPlaceHolder->SetAnchors({0.5, 1}, {0.5, 1});
        objPlayerPlaceHolder->SetPivot({0.5, 1});
        objPlayerPlaceHolder->SetAnchoredPosition({0, -WINNER_FRAME_TOP});
        // The frame's hole is two thirds of it.
        objWinnerPlayer = objPlayerPlaceHolder->AddChild(QStringLiteral("objWinnerPlayer"));
        objWinnerPlayer->SetSize({WINNER_FRAME_SIZE * 2 / 3, WINNER_FRAME_SIZE * 2 / 3});
        imageWinnerPlayer = objWinnerPlayer->AddComponent<Image>();
        imageWinnerPlayer->SetShape(ImageShape::Circle);
        imageWinnerPlayer->SetRaycastTarget(false);

        txtWinnerText = MakeText(rectTxtBoxGirl, QStringLiteral("txtWinnerText"), design::type::body, design::ink,
                                 FontRole::Display, true, design::type::caption);
        txtWinnerTextElement = txtWinnerText->GetElement();
        txtWinnerTextElement->SetAnchors({0.5, 1}, {0.5, 1});
        txtWinnerTextElement->SetPivot({0.5, 1});
        txtWinnerTextElement->SetSizeDelta({GIRL_BOX_WIDTH - 2 * design::margin, WINNER_TEXT_HEIGHT});
        txtWinnerTextElement->SetAnchoredPosition({0, -WINNER_TEXT_TOP});

        txtSelfVote = MakeText(rectTxtBoxGirl, QStringLiteral("txtSelfVote"), design::type::body, design::inkMuted,
                               FontRole::Body, false, design::type::caption);
        txtSelfVoteElement = txtSelfVote->GetElement();
        txtSelfVoteElement->SetAnchors({0.5, 1}, {0.5, 1});
        txtSelfVoteElement->SetPivot({0.5, 1});
        txtSelfVoteElement->SetSizeDelta({GIRL_BOX_WIDTH - 2 * design::margin, SELF_VOTE_HEIGHT});
        txtSelfVoteElement->SetAnchoredPosition({0, -SELF_VOTE_TOP});

        exposedWhoVotedMe = ExposedWhoVotedMe::Create(rectTxtBoxGirl);
        Element* panel = exposedWhoVotedMe->GetElement();
        panel->SetAnchors({0.5, 0}, {0.5, 0});
        // Anchored to the box's bottom but hung by its own top, so its y is the height of the
        // panel's top edge above the box's bottom. ResultSequence sets it again once the number of
        // voters is known.
        panel->SetPivot({0.5, 1});
        panel->SetSizeDelta({GIRL_BOX_WIDTH, 0});
        panel->SetAnchoredPosition({0, VOTERS_BOTTOM});
        exposedWhoVotedMe->Grid()->rectImageBG->GetComponent<Image>()->SetColor(design::inkMuted.lighter(185));
    }

    // The figures and the bolt, over the boxes.
    rectImgGirl = MakeSpriteElement(root, QStringLiteral("rectImgGirl"), QStringLiteral("content/mood-happy"),
                                    vector2GirlOriginal);
    rectImgBoy = MakeSpriteElement(root, QStringLiteral("rectImgBoy"), QStringLiteral("content/mood-excited"),
                                   vector2BoyOriginal);
    rectImgLightningBolt = MakeSpriteElement(root, QStringLiteral("rectImgLightningBolt"), QStringLiteral("ui/lightning"),
                                             {240, 400});

    // Timer, close and Continue hang from the safe area, over everything else. The texts, figures
    // and boxes keep to the canvas, where the opening's positions are measured from.
    Element* top = design::UiKit::SafeFrame(root, QStringLiteral("safeArea"), 0);
    busTimer = BusTimer::Create(top);

    rectCloseButton = top->AddChild(QStringLiteral("rectCloseButton"));
    rectCloseButton->SetAnchors({0, 1}, {0, 1});
    rectCloseButton->SetPivot({0, 1});
    rectCloseButton->SetSizeDelta({CLOSE_SIZE, CLOSE_SIZE});
    rectCloseButton->SetAnchoredPosition(CLOSE_POSITION);
    {
        auto* disc = rectCloseButton->AddComponent<Image>();
        disc->SetShape(ImageShape::Circle);
        disc->SetColor(design::veil);
        auto* button = rectCloseButton->AddComponent<Button>();
        design::UiKit::StyleButton(button);
        button->OnClick.AddListener([this] { OnCloseButtonClick(); });
        Element* icon = MakeSpriteElement(rectCloseButton, QStringLiteral("imgIcon"), QStringLiteral("ui/icon-close"),
                                          {64, 64});
        icon->GetComponent<Image>()->SetColor(design::inkOnDark);
    }

    rectContinueButton = design::UiKit::MakeButton(top, QStringLiteral("rectContinueButton"), QString());
    rectContinueButton->SetAnchors({0.5, 1}, {0.5, 1});
    // With the pivot on the top edge, a y equal to the button's height puts it wholly above the
    // frame, which is where ContinueRoutine starts it.
    rectContinueButton->SetPivot({0.5, 1});
    rectContinueButton->SetSizeDelta({CONTINUE_WIDTH, design::buttonHeight});
    rectContinueButton->SetAnchoredPosition({0, CONTINUE_REST_Y});
    if (Element* label = rectContinueButton->Find(u"txtLabel")) LocalizedText::Attach(label, "Continue");
    rectContinueButton->GetComponent<Button>()->OnClick.AddListener([this] { OnContinueButtonClick(); });
    rectContinueButton->SetActive(false);
}

// ================================================================================================
// Life
// ================================================================================================

void ExposedGameMode::OnEnable() {
    DataManager* data = DataManager::Instance;

    // A. 1. A fresh question.
    _canChangeQuestion = true;
    _hostContinue.Reset();
    _resultArrived = false;
    _canVote = true;
    _resultTaken = false;
    if (GameManager::Instance) GameManager::Instance->SetGameState(GameState::Game);
    imageWinnerPlayer->SetSprite(Sprite::Load(QStringLiteral("ui/avatar-placeholder")));
    imageWinnerPlayer->SetColor(Qt::white);
    // The box fits the vote grid of this room.
    {
        const int players = data ? std::min(data->GetPlayerCount(), PlayerVoteSystemExposed::TILE_COUNT) : 0;
        // Title space, grid and bottom space add up: a grid background 400 high gives 130 + 400 +
        // 120 = 650. The player count is capped at the number of tiles, and without data the grid
        // is measured for nobody.
        originalHeight = VOTE_GRID_TOP + playerVoteSystem->Grid()->BackgroundSizeFor(players).y + VOTE_GRID_BOTTOM;
    }
    // Needed at each showing, because the result gives the box another height, and RevealBoxes
    // derives its starting point from the height it finds.
    rectTxtBoxGirl->SetHeight(originalHeight);
    txtSelfVoteElement->SetActive(false);

    // A. 2. The question.
    if (data) {
        txtQuestionNumber->SetText(QString::fromStdString(data->GetQuestionNumber()) + QStringLiteral("/") +
                                   QString::number(data->GetTotalQuestions()));
        txtQuestion->SetText(QString::fromStdString(data->GetQuestionText()));
    }

    // A. 3. Timer and events.
    busTimer->ResetTimer();
    // The handles collect in _subscriptions, which OnDisable clears; otherwise each new showing
    // would add another set of handlers and one event would be handled several times.
    _subscriptions += BusTimer::OnLocalTimerEnded.Subscribe([this] { OnLocalTimerEnded(); });
    _subscriptions += SocketHandlerManager::OnResultArrival.Subscribe([this] { DisplayResult(); });
    _subscriptions += SocketHandlerManager::OnHostChanged.Subscribe([this] { _hostContinue.HostChanged(); });
    if (ViewManager::Instance) ViewManager::Instance->LanguageSelectorVisible(false, false);

    // A. 4. What the opening starts from.
    rectTextTitle->SetActive(true);
    rectImgGirl->SetActive(true);
    // The title and the vote grid are switched on although their box is hidden just below; they
    // come into view with it in RevealBoxes. The result switches both off, so a later showing has
    // to restore them.
    objGirlTxtBoxTitle->SetActive(true);
    playerVoteSystem->GetElement()->SetActive(true);
    for (Element* e : {rectTextSubTitle, rectContinueButton, busTimer->GetElement(), rectImgBoy, rectImgLightningBolt,
                       rectTxtBoxBoy, rectTxtBoxGirl, objPlayerPlaceHolder, objWinnerPlayer,
                       exposedWhoVotedMe->GetElement(), txtWinnerTextElement})
        e->SetActive(false);
    rectImgBoy->SetAnchoredPosition(Extensions::PositionOutRight(rectImgBoy));
    // The bolt and the boy wait at their starting points while the girl enters; OnGirlEntered
    // shows them and sets them moving.
    rectImgLightningBolt->SetAnchoredPosition(BOLT_START);
    rectImgGirl->SetSize(vector2GirlOriginal);
    rectImgBoy->SetSize(vector2BoyOriginal);

    // A. 5.
    PlayOpening();
}

void ExposedGameMode::OnDisable() { _subscriptions.Clear(); }

// ---- A. Opening -------------------------------------------------------------------------------

void ExposedGameMode::PlayOpening() {
    // The title starts a screen width plus its own width to the left: on a screen 1200 wide, with
    // the title at 1156, that is x = -2356. The girl's tween carries the chain on, so the next
    // step waits for her and not for the title.
    Tweens& tweens = GetEngine()->TweenManager();
    const double screenWidth = Screen::Width();
    tweens.AnchorPosX(rectTextTitle, 0, 0.5)
        .From(-(screenWidth + rectTextTitle->Width()))
        .SetEase(Ease::OutElastic, 0.25, 1);
    tweens.AnchorPos(rectImgGirl, GIRL_OPENING, 0.5)
        .From(Extensions::PositionOutBottom(rectImgGirl))
        .SetEase(Ease::OutElastic, 0.25, 1)
        .OnComplete([this] { OnGirlEntered(); });
}

void ExposedGameMode::OnGirlEntered() {
    // Stopping routines does not stop tween callbacks, so this step can still be called after the
    // result event. Going on would bring the subtitle, bolt and boy back into the result layout.
    if (_resultTaken) return;
    Tweens& tweens = GetEngine()->TweenManager();
    const double screenWidth = Screen::Width();
    rectTextSubTitle->SetActive(true);
    tweens.AnchorPosX(rectTextSubTitle, 0, 0.5)
        .From(rectTextSubTitle->Width() + screenWidth)
        .SetEase(Ease::OutElastic, 0.25, 1);
    rectImgLightningBolt->SetActive(true);
    tweens.AnchorPos(rectImgLightningBolt, BOLT_END, 0.5).From(BOLT_START).SetEase(Ease::OutElastic, 4, 1);
    rectImgBoy->SetActive(true);
    tweens.AnchorPos(rectImgBoy, BOY_OPENING, 0.5)
        .From(Extensions::PositionOutRight(rectImgBoy))
        .SetEase(Ease::OutElastic, 0.25, 1)
        .OnComplete([this] { OnBoyEntered(); });
}

void ExposedGameMode::OnBoyEntered() {
    // Besides a taken result, the view may have been switched off while the boy was moving, and a
    // routine should start only on an active one.
    if (_resultTaken || !IsActiveAndEnabled()) return;
    StartRoutine(SettleFigures());
}

Routine ExposedGameMode::SettleFigures() {
    // No check of _resultTaken is needed after the wait, since DisplayResult stops the routine
    // itself. The figures then change size at once, and only their move to the voting places is
    // animated.
    co_await WaitForSeconds(1.0);
    Tweens& tweens = GetEngine()->TweenManager();
    rectImgLightningBolt->SetActive(false);
    rectImgGirl->SetSize(vector2GirlFinal);
    tweens.AnchorPos(rectImgGirl, GIRL_VOTING, 0.5).SetEase(Ease::OutElastic);
    rectImgBoy->SetSize(vector2BoyFinal);
    tweens.AnchorPos(rectImgBoy, BOY_VOTING, 0.5).SetEase(Ease::OutElastic).OnComplete([this] { OnBoySettled(); });
}

void ExposedGameMode::OnBoySettled() {
    if (_resultTaken || !IsActiveAndEnabled()) return;
    StartRoutine(RevealBoxes());
}

Routine ExposedGameMode::RevealBoxes() {
    co_await WaitForSeconds(0.25);
    Tweens& tweens = GetEngine()->TweenManager();
    const double screenWidth = Screen::Width();
    busTimer->BringBusTimer(false);
    // The timer is given the question's recorded start and not the present moment, as the opening
    // has already used up part of the time by now.
    if (DataManager::Instance) busTimer->StartBusTimer(DataManager::Instance->GetQuestionStartedAt());

    rectTxtBoxBoy->SetActive(true);
    // The resting place is read before From shifts the card, so the tween ends where the card
    // stood.
    const Vector2 boyRest = rectTxtBoxBoy->AnchoredPosition();
    tweens.AnchorPos(rectTxtBoxBoy, boyRest, 0.5).From(Vector2{screenWidth, boyRest.y}).SetEase(Ease::OutElastic, 2.5, 0.5);
    rectTxtBoxBoy->SetRotationZ(15);
    tweens.Rotate(rectTxtBoxBoy, 0, 0.5);

    rectTxtBoxGirl->SetActive(true);
    const Vector2 girlRest = rectTxtBoxGirl->AnchoredPosition();
    // The box starts a screen width to the left and its own height down. As it hangs by its bottom
    // edge, a box 650 high starts at y = -650, with its top level with the canvas's bottom.
    tweens.AnchorPos(rectTxtBoxGirl, girlRest, 0.5)
        .From(Vector2{-screenWidth, -rectTxtBoxGirl->Height()})
        .SetEase(Ease::OutElastic, 2.5, 0.5);
    rectTxtBoxGirl->SetRotationZ(-15);
    tweens.Rotate(rectTxtBoxGirl, 0, 0.5);
}

// ---- B. Vote ------------------------------------------------------------------------------------

void ExposedGameMode::OnVoteCasted(Element* objVoter) {
    // _canVote holds from OnEnable until the local timer ends; the vote itself does not clear it.
    // A null element, or one without an ExposedVoter, is ignored.
    if (!_canVote || !objVoter) return;
    auto* voter = objVoter->GetComponent<ExposedVoter>();
    if (!voter) return;
    DataManager* data = DataManager::Instance;
    // The answer carries the question number and the id of the player on the tapped tile. It is
    // skipped when either singleton is absent, while the tile's animation still plays.
    if (GameManager::Instance && data)
        GameManager::Instance->EmitSocketEvent(
            EmitType::answer,
            SocketPayloads::Answer(ParseQuestionNumber(data->GetQuestionNumber()), voter->GetPlayerID(), std::nullopt));

    Tweens& tweens = GetEngine()->TweenManager();
    // Half the present scale, then 2.25 times that: a tile at 1 shrinks to 0.5 and grows to 1.125,
    // ending an eighth larger than it began. The other tiles fade once the shrink is over.
    const double half = objVoter->Scale().x / 2;
    // The tile could be destroyed during the shrink, so the callback keeps a weak reference and
    // gives up when it no longer resolves.
    WeakRef<Element> tile(objVoter);
    tweens.Scale(objVoter, half, VOTE_SHRINK_DURATION).OnComplete([this, tile] {
        Element* e = tile.Get();
        if (!e) return;
        GetEngine()->TweenManager().Scale(e, e->Scale().x * 2.25, VOTE_SHRINK_DURATION);
        playerVoteSystem->FadeOthers(e);
    });
}

void ExposedGameMode::OnLocalTimerEnded() { _canVote = false; }

// ---- C. Result ------------------------------------------------------------------------------------

void ExposedGameMode::DisplayResult() {
    // The flag is set after the delay, in ProcessAfterResultArrived. A second event during the
    // delay therefore stops the waiting routine and starts the wait again, while one that comes
    // after the layout has begun is dropped.
    if (_resultArrived) return;
    // With a reconnection time recorded, every running tween is ended here, not just those on this
    // screen's elements.
    if (DataManager::reconnectionTime != DataManager::RECONNECTION_TIME_NONE) GetEngine()->TweenManager().KillAll();
    // Must come before the result routine is started, or it would stop that one too. It ends an
    // opening step still waiting, such as SettleFigures or RevealBoxes.
    StopAllRoutines();
    _resultTaken = true;
    StartRoutine(ResultRoutine());
}

Routine ExposedGameMode::ResultRoutine() {
    co_await WaitForSeconds(RESULT_DELAY);
    ProcessAfterResultArrived();
}

void ExposedGameMode::ProcessAfterResultArrived() {
    // The view may have been hidden during the delay; the layout and the next routine are then
    // left alone.
    if (!IsActiveAndEnabled()) return;
    // The opening may still be moving these; the result layout puts them where it wants them.
    Tweens& tweens = GetEngine()->TweenManager();
    for (Element* e : {rectImgGirl, rectImgBoy, rectImgLightningBolt, rectTxtBoxBoy, rectTxtBoxGirl}) tweens.Kill(e);

    // 1.
    rectImgLightningBolt->SetActive(false);
    _resultArrived = true;
    rectImgGirl->SetAnchoredPosition(GIRL_VOTING);
    rectImgGirl->SetSize(vector2GirlFinal);
    rectImgBoy->SetAnchoredPosition(BOY_VOTING);
    rectImgBoy->SetSize(vector2BoyFinal);
    // A result that comes during the opening finds the boxes still hidden or tilted, so both are
    // shown and set straight before they take part in the result.
    rectTxtBoxBoy->SetActive(true);
    rectTxtBoxBoy->SetRotationZ(0);
    rectTxtBoxGirl->SetActive(true);
    rectTxtBoxGirl->SetRotationZ(0);
    busTimer->ResetTimer();
    busTimer->GetElement()->SetActive(false);
    StartRoutine(ResultSequence());
}

// Moves the girl and her box out of sight, swaps voting content for result content while nobody
// can see it, then brings them back. The texts with the shares follow once the box has arrived.
Routine ExposedGameMode::ResultSequence() {
    Tweens& tweens = GetEngine()->TweenManager();
    DataManager* data = DataManager::Instance;

    // 2.
    tweens.AnchorPosY(rectImgGirl, GIRL_RESULT_OUT_Y, 0.5);
    // Only the box's move is awaited; the girl's was started just before with the same duration,
    // so both are out when the routine goes on.
    co_await tweens.AnchorPosY(rectTxtBoxGirl, GIRL_BOX_RESULT_OUT_Y, 0.5);

    // 3. The subject: the single top-voted player, else this phone's player.
    std::string subjectID = data ? data->GetCurrentPlayerID() : std::string();
    // The default stands when nobody voted and also when votes were cast but no single winner
    // comes back, as with a tie. The picture then shows this phone's player.
    if (data && data->GetTotalVoteCasted() != 0)
        if (auto winner = data->GetUserWithMaxVotes()) subjectID = winner->id;
    if (data) {
        if (PlayerPtr subject = data->GetPlayerByID(subjectID)) {
            Extensions::LoadAvatar(imageWinnerPlayer, subject->playerProfileImageURL, subject->playerID);
        } else if (auto entry = data->GetResultUserFromID(subjectID)) {
            // Gone from the roster since: the result still carries the picture address.
            Extensions::LoadAvatar(imageWinnerPlayer, entry->profile, entry->id);
        }
    }
    // Out of sight: the box takes the result's height, the voters panel's rows included.
    {
        // Counts the voters for the same id that ShowResultTexts later passes to the panel, so the
        // height reserved here fits the rows shown there.
        const int voters = data ? exposedWhoVotedMe->CountShownVoters(ResultVotersOf()) : 0;
        const double panel = exposedWhoVotedMe->Grid()->BackgroundSizeFor(voters).y;
        _resultHeight = VOTERS_TOP_BELOW_TOP + panel + VOTERS_BOTTOM;
        rectTxtBoxGirl->SetHeight(_resultHeight);
        // For a panel 200 high the box becomes 518 + 200 + 120 = 838, and the panel's top goes to
        // 320 above its bottom, which is 518 below the box's top.
        exposedWhoVotedMe->GetElement()->SetAnchoredPosition({0, panel + VOTERS_BOTTOM});
    }
    objPlayerPlaceHolder->SetActive(true);
    objWinnerPlayer->SetActive(true);
    // Emptied so that the previous question's result does not slide in with the box;
    // ShowResultTexts writes the new one after the move.
    txtWinnerText->SetText(QString());
    txtWinnerTextElement->SetActive(true);
    objGirlTxtBoxTitle->SetActive(false);
    playerVoteSystem->GetElement()->SetActive(false);
    _hostContinue.Settle();
    tweens.AnchorPosY(rectImgGirl, GIRL_VOTING.y, 0.5).SetEase(Ease::OutElastic, 0.25, 1);
    co_await tweens.AnchorPosY(rectTxtBoxGirl, GIRL_BOX_RESULT_Y, 0.5).SetEase(Ease::OutElastic, 0.25, 1);

    // 4.
    ShowResultTexts();
}

// Picks one of four texts: nobody voted, this player won, another player won, or votes without a
// single winner, where this player's own share is shown. After that it fills the voters panel and
// slides it in.
void ExposedGameMode::ShowResultTexts() {
    DataManager* data = DataManager::Instance;
    if (!data) return;
    const std::string& self = data->GetCurrentPlayerID();
    auto percent = [data](const std::string& id) {
        return std::to_string(DataManager::ToDisplayPercentage(data->GetUserVotePercentageFromId(id)));
    };

    if (data->GetTotalVoteCasted() == 0) {
        txtWinnerText->SetText(QString::fromStdString(Translate("ZERO_VOTES")));
    } else if (auto winner = data->GetUserWithMaxVotes()) {
        if (winner->id == self) {
            txtWinnerText->SetText(
                QString::fromStdString(Translate("PERCENTAGE_VOTES_WINNER_SELF", {{"percentVote", percent(winner->id)}})));
        } else {
            txtWinnerText->SetText(QString::fromStdString(Translate(
                "PERCENTAGE_VOTES_WINNER", {{"percentVote", percent(winner->id)}, {"maxVotedPlayer.name", winner->name}})));
            const auto own = data->GetResultUserFromID(self);
            // A player with no entry in the result is shown with 0 votes.
            txtSelfVote->SetText(QString::fromStdString(
                Translate("YOUR_VOTES", {{"selfVotes", std::to_string(own ? own->voteCount : 0)}})));
            txtSelfVoteElement->SetActive(true);
            // The self-vote line ends 560 below the top, past the panel's start at 518. Growing
            // the box lifts its top and the texts hung from it, while the panel, tied to the
            // bottom, stays put, which widens the gap for the line.
            rectTxtBoxGirl->SetHeight(rectTxtBoxGirl->Height() + SELF_VOTE_GROWTH);
        }
    } else {
        txtWinnerText->SetText(QString::fromStdString(Translate("PERCENTAGE_VOTE", {{"percentVote", percent(self)}})));
    }

    exposedWhoVotedMe->ShowWhoVotedToPlayer(ResultVotersOf());
    Element* panel = exposedWhoVotedMe->GetElement();
    // Takes the position that ResultSequence set as the end point, before From moves the panel a
    // screen height down.
    const double rest = panel->AnchoredPosition().y;
    GetEngine()
        ->TweenManager()
        .AnchorPosY(panel, rest, 0.75)
        .From(-double(Screen::Height()))
        .SetEase(Ease::OutElastic, 0.15, 0.25);
}

// The id whose voters the panel lists: the single winner, else this phone's player. Without data
// or votes the id is empty. ResultSequence sizes the box by it and ShowResultTexts fills the panel
// by it, so both must go through here.
std::string ExposedGameMode::ResultVotersOf() const {
    DataManager* data = DataManager::Instance;
    if (!data || data->GetTotalVoteCasted() == 0) return {};
    if (auto winner = data->GetUserWithMaxVotes()) return winner->id;
    return data->GetCurrentPlayerID();
}

Routine ExposedGameMode::ContinueRoutine() {
    // The button stays inactive through the wait, so it cannot be pressed before it slides down
    // from above the frame.
    co_await WaitForSeconds(AppConstants::CONTINUE_BUTTON_WAIT);
    rectContinueButton->SetActive(true);
    co_await GetEngine()
        ->TweenManager()
        .AnchorPosY(rectContinueButton, CONTINUE_REST_Y, 0.5)
        .From(rectContinueButton->Height())
        .SetEase(Ease::OutElastic, 2, 0.25);
}

void ExposedGameMode::StartContinue() {
    busTimer->GetElement()->SetActive(false);
    // The handle is kept so that WithdrawContinue can stop the routine even while it is still
    // waiting.
    _continueRoutine = StartRoutine(ContinueRoutine());
}

// No longer the host (an old host back in the room): its Continue would be refused anyway.
void ExposedGameMode::WithdrawContinue() {
    // The routine is stopped first: left waiting, it would show the button again after it was
    // hidden. The tween is then ended separately, in case the slide had already begun.
    StopRoutine(_continueRoutine);
    if (Engine* engine = GetEngine()) engine->TweenManager().Kill(rectContinueButton);
    rectContinueButton->SetActive(false);
}

// ---- Buttons ------------------------------------------------------------------------------------

void ExposedGameMode::OnContinueButtonClick() {
    if (!_canChangeQuestion) return;
    // Cleared before sending, so a quick second press does not send changeQuestion twice; the next
    // OnEnable arms it again.
    _canChangeQuestion = false;
    if (GameManager::Instance) GameManager::Instance->EmitSocketEvent(EmitType::changeQuestion);
}

void ExposedGameMode::OnCloseButtonClick() {
    if (GameManager::Instance) GameManager::Instance->LeaveBattle(busTimer);
}

// ---- Texts --------------------------------------------------------------------------------------

platform::ILocalization* ExposedGameMode::Localization() const {
    // The default localization comes first and the running app's platform second; the result is
    // null when neither exists, which Translate has to handle.
    if (platform::ILocalization* l = LocalizedText::DefaultLocalization()) return l;
    return App::Instance() ? App::Instance()->GetPlatform().localization : nullptr;
}

std::string ExposedGameMode::Translate(const std::string& key,
                                       const std::vector<std::pair<std::string, std::string>>& params) const {
    platform::ILocalization* localization = Localization();
    // Without a localization the key itself is returned, so the screen shows the key in place of a
    // text.
    if (!localization) return key;
    return params.empty() ? localization->Translate(key) : localization->Translate(key, params);
}
