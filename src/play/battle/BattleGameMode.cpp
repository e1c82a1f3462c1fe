/*
 * Runs one battle question on the phone: a staged draw of two players, a vote between them, then
 * the result. Build makes the elements once; each showing passes through OnEnable, which resets
 * the state, reads the question from DataManager, subscribes to the socket events and calls
 * PlayEntry. From there the end of a tween or a wait starts the next step, until
 * OnCandidatesPlaced starts the countdown and the vote opens. A result can cut in during the draw:
 * OnResultArrived stops the routines and sets _resultTaken, which the later draw steps check, and
 * ProcessOnResultArrived sets a fixed layout for ResultSequence and FinishResult.
 */
#include "play/battle/BattleGameMode.h"

#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/CanvasGroup.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Element.h"
#include "engine/core/Waits.h"
#include "engine/design/Theme.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "play/anonymous/timer/BusTimer.h"
#include "play/battle/draw/SelectRandomTwoPlayer.h"
#include "play/battle/voting/Voters.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <algorithm>

using namespace engine;

namespace {

// ---- Layout (canvas units; the tables' positions are fixed, these are ours) --------------------
constexpr double CLOSE_SIZE = 96;
constexpr double CLOSE_X = 32;
constexpr double TITLE_Y = -480;    // from the canvas top, clear of the timer and Continue
constexpr double SUBTITLE_Y = -585;
// Shared by the titles, the draw grid and the voter panel, so the three keep one column width.
constexpr double TEXT_WIDTH = 1156;
constexpr Vector2 QUESTION_BOX_SIZE{1156, 300};
constexpr double FIGHTER_SIZE = 360;
// Also the height at which the candidates wait off screen, so each one comes in along the line its
// fighter left by.
constexpr double FIGHTER_Y = 300;
constexpr double CANDIDATE_SIZE = 400;
constexpr double WIRE_HEIGHT = 1100;
// The bar behind the badge reaches 260 past this point, so 840 + 260 gives the 1100 of
// WIRE_HEIGHT; change one and the bar no longer ends at the wire's lower end.
constexpr double WIRE_BADGE_OFFSET = 840; // from the wire's top: level with the candidates
constexpr double BADGE_SIZE = 260;
constexpr double VOTER_PANEL_HEIGHT = 2 * (Voters::TILE_SIZE + 48); // a full room is two rows
constexpr double CONTINUE_WIDTH = 640;
constexpr double CANDIDATE_MOVE = 1.0;
// Sets the height of the name tag and also how far the vote share is pushed down to clear it.
constexpr double NAME_HEIGHT = 64;

// The picture takes no touches, so a tap on the close icon reaches the button on the disc beneath
// it.
Element* MakeSprite(Element* parent, const QString& name, const QString& sprite, Vector2 size) {
    Element* e = parent->AddChild(name);
    e->SetSize(size);
    auto* image = e->AddComponent<Image>();
    image->SetSprite(Sprite::Load(sprite));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return e;
}

// Hangs a text from the parent's top centre, y counting downward as a negative number. A title
// stays on one line and shrinks as far as the body size; a subtitle wraps and may shrink to the
// caption size.
Element* MakeTitleText(Element* parent, const QString& name, const std::string& key, double y, bool title) {
    Element* e = title ? design::UiKit::Title(parent, name, QString())
                       : design::UiKit::Label(parent, name, QString(), design::type::body, design::inkOnDark);
    e->SetAnchors({0.5, 1}, {0.5, 1});
    e->SetSizeDelta({TEXT_WIDTH, title ? 100.0 : 110.0});
    e->SetAnchoredPosition({0, y});
    auto* text = e->GetComponent<Text>();
    text->SetMinFontSize(title ? design::type::body : design::type::caption);
    text->SetWrap(!title);
    // An empty key leaves the text to the caller: rectSubTitle has no fixed sentence, because
    // OnEnable writes the two players' names into it.
    if (!key.empty()) LocalizedText::Attach(e, key);
    return e;
}

} // namespace

// ================================================================================================
// Building
// ================================================================================================

BattleGameMode* BattleGameMode::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("BattleGameMode"));
    root->Stretch();
    // Inactive before the component is added, so the screen is not enabled while it is half built:
    // OnEnable uses the pointers that Build fills without checking them.
    root->SetActive(false);
    auto* view = root->AddComponent<BattleGameMode>();
    view->Build();
    return view;
}

// The order of creation is also the drawing order: the question box, candidates, wire, labels,
// draw group, voter panel and safe area are stacked in that sequence. Moving a block changes what
// covers what.
void BattleGameMode::Build() {
    Element* root = GetElement();
    design::UiKit::Background(root);

    // Title pairs: one visible at a time (ActiveTitle).
    rectTitle = MakeTitleText(root, QStringLiteral("rectTitle"), "BATTLE_TITLE", TITLE_Y, true);
    rectSubTitle = MakeTitleText(root, QStringLiteral("rectSubTitle"), "", SUBTITLE_Y, false);
    rectTitleVote = MakeTitleText(root, QStringLiteral("rectTitleVote"), "BATTLE_VOTE_TITLE", TITLE_Y, true);
    rectSubTitleVote = MakeTitleText(root, QStringLiteral("rectSubTitleVote"), "BATTLE_VOTE_SUBTITLE", SUBTITLE_Y, false);
    rectTitleResult = MakeTitleText(root, QStringLiteral("rectTitleResult"), "BATTLE_RESULT_TITLE", TITLE_Y, true);
    rectSubTitleBattleOver =
        MakeTitleText(root, QStringLiteral("rectSubTitleBattleOver"), "BATTLE_OVER_SUBTITLE", SUBTITLE_Y, false);

    // The question box hangs from the canvas bottom; its pivot sits 693 right of its centre, so
    // the box is centred at x 693 and swings in about that point.
    rectQuestionBox = design::UiKit::MakeCard(root, QStringLiteral("rectQuestionBox"));
    rectQuestionBox->SetAnchors({0.5, 0}, {0.5, 0});
    rectQuestionBox->SetSizeDelta(QUESTION_BOX_SIZE);
    // The pivot lies QUESTION_BOX_DRAW.x to the right of the box's middle, and OnGridEntered
    // places that pivot at the same x, so the two cancel out and the upright box stands centred on
    // the canvas. With an x of 693 the pivot is 0.5 + 693 / 1156, about 1.1, just outside the
    // right edge, which gives the swing its wide arc.
    rectQuestionBox->SetPivot({0.5 + QUESTION_BOX_DRAW.x / QUESTION_BOX_SIZE.x, 1});
    {
        Element* tab = rectQuestionBox->AddChild(QStringLiteral("rectQuestionTab"));
        tab->SetAnchors({0.5, 1}, {0.5, 1});
        tab->SetPivot({0.5, 1});
        tab->SetSizeDelta({220, 64});
        tab->SetAnchoredPosition({0, -20});
        auto* tabImage = tab->AddComponent<Image>();
        tabImage->SetShape(ImageShape::Pill);
        tabImage->SetColor(design::accent);
        Element* number = design::UiKit::Label(tab, QStringLiteral("txtQuestionNumber"), QString(), design::type::caption,
                                               design::ink, FontRole::Display, true);
        number->Stretch();
        txtQuestionNumber = number->GetComponent<Text>();
        Element* question = design::UiKit::Label(rectQuestionBox, QStringLiteral("txtQuestion"), QString(),
                                                 design::type::question, design::ink, FontRole::Display, true);
        question->Stretch();
        // Insets of 56 at the sides, 92 above and 28 below. In the 300 high box the text gets 300
        // - 120 = 180, and the shift of -32 on the next line turns equal margins of 60 into 92 and
        // 28. The 92 clears the tab, which ends at 20 + 64 = 84.
        question->SetSizeDelta({-2 * 56, -(92 + 28)});
        question->SetAnchoredPosition({0, -(92 - 28) / 2.0});
        txtQuestion = question->GetComponent<Text>();
        txtQuestion->SetMinFontSize(design::type::questionMin);
    }

    // The candidates. Each one's name and share hang under it in a holder of their own that
    // follows the picture and is drawn after the wire, so the voters' faces that land there
    // never cover what the room must read.
    auto makeCandidate = [&](const QString& name) { return OnlyPlayerProfile::Create(root, name, CANDIDATE_SIZE); };
    profilePlayer1 = makeCandidate(QStringLiteral("profilePlayer1"));
    profilePlayer2 = makeCandidate(QStringLiteral("profilePlayer2"));

    // The wire between the candidates; landed voter copies ride on it, over the pictures.
    rectBarbedWire = root->AddChild(QStringLiteral("rectBarbedWire"));
    rectBarbedWire->SetPivot({0.5, 1});
    rectBarbedWire->SetSizeDelta({BADGE_SIZE, WIRE_HEIGHT});
    {
        Element* bar = rectBarbedWire->AddChild(QStringLiteral("imgFence"));
        bar->SetAnchors({0.5, 1}, {0.5, 1});
        // Twice the badge's height around the same centre, so 130 units of bar show above the
        // badge and 130 below. The badge is added after it and hides the middle.
        bar->SetSizeDelta({16, 2 * BADGE_SIZE});
        bar->SetAnchoredPosition({0, -WIRE_BADGE_OFFSET});
        auto* barImage = bar->AddComponent<Image>();
        barImage->SetShape(ImageShape::Pill);
        barImage->SetColor(design::veil);
        barImage->SetRaycastTarget(false);
        Element* badge = MakeSprite(rectBarbedWire, QStringLiteral("imgVersus"), QStringLiteral("ui/vs-badge"),
                                    {BADGE_SIZE, BADGE_SIZE});
        badge->SetAnchors({0.5, 1}, {0.5, 1});
        badge->SetAnchoredPosition({0, -WIRE_BADGE_OFFSET});
    }

    // Returns the holder and hands the share label back through the reference, since the screen
    // needs both: the holder to follow the picture, the label to write and show the percentage.
    auto makeLabels = [&](const QString& name, const QString& labelName, Element*& label) {
        Element* holder = root->AddChild(name);
        holder->SetSizeDelta({CANDIDATE_SIZE, CANDIDATE_SIZE});
        label = design::UiKit::Label(holder, labelName, QString(), design::type::title, design::accent,
                                     FontRole::Display, true);
        label->SetAnchors({0.5, 0}, {0.5, 0});
        label->SetPivot({0.5, 1});
        label->SetSizeDelta({CANDIDATE_SIZE, 120});
        // The tag covers 16 to 80 below the picture and the share begins at 24 + 64 = 88, so 8
        // units stay free between them.
        label->SetAnchoredPosition({0, -24 - NAME_HEIGHT});
        // Pictures can look alike (or be the placeholder): the name says who is who. Its tag
        // keeps it readable over a face.
        Element* tag = holder->AddChild(QStringLiteral("imgNameTag"));
        tag->SetAnchors({0.5, 0}, {0.5, 0});
        tag->SetPivot({0.5, 1});
        tag->SetSizeDelta({CANDIDATE_SIZE + 120, NAME_HEIGHT});
        tag->SetAnchoredPosition({0, -16});
        auto* tagImage = tag->AddComponent<Image>();
        tagImage->SetShape(ImageShape::Pill);
        QColor shade = design::ink;
        shade.setAlphaF(0.6f);
        tagImage->SetColor(shade);
        tagImage->SetRaycastTarget(false);
        Element* nameLabel = design::UiKit::Label(tag, QStringLiteral("txtPlayerName"), QString(), design::type::body,
                                                  design::inkOnDark, FontRole::Display, true);
        nameLabel->Stretch();
        // Three design units of padding on each side. ShowName reads this value back to work out
        // the tag's width, so the padding is set here alone.
        nameLabel->SetSizeDelta({-2 * design::unit * 3, 0});
        auto* nameText = nameLabel->GetComponent<Text>();
        nameText->SetWrap(false);
        nameText->SetMinFontSize(design::type::caption);
        return holder;
    };
    _labelsPlayer1 = makeLabels(QStringLiteral("rectLabelsPlayer1"), QStringLiteral("rectVoteOfPlayer1"), rectVoteOfPlayer1);
    _labelsPlayer2 = makeLabels(QStringLiteral("rectLabelsPlayer2"), QStringLiteral("rectVoteOfPlayer2"), rectVoteOfPlayer2);
    // Lines the holders up with the pictures at once, without waiting for the first LateUpdate.
    FollowCandidates();

    // The draw: the fighters and the grid share one group that fades away at the result.
    Element* group = root->AddChild(QStringLiteral("canvasGroupParentObject"));
    group->Stretch();
    canvasGroupParentObject = group->AddComponent<CanvasGroup>();
    rectBattleBoy = MakeSprite(group, QStringLiteral("rectBattleBoy"), QStringLiteral("content/mood-excited"),
                               {FIGHTER_SIZE, FIGHTER_SIZE});
    rectBattleBoy->SetAnchoredPosition({BOY_X, FIGHTER_Y});
    rectBattleGirl = MakeSprite(group, QStringLiteral("rectBattleGirl"), QStringLiteral("content/mood-silly"),
                                {FIGHTER_SIZE, FIGHTER_SIZE});
    rectBattleGirl->SetAnchoredPosition({GIRL_X, FIGHTER_Y});
    selectTwoPlayer = SelectRandomTwoPlayer::Create(group);
    rectSelectTwoPlayer = selectTwoPlayer->GetElement();
    rectSelectTwoPlayer->SetSizeDelta({TEXT_WIDTH, 0});
    // With the pivot on its top edge the grid hangs from GRID_Y and grows downward, whatever
    // height it ends up with.
    rectSelectTwoPlayer->SetPivot({0.5, 1});
    rectSelectTwoPlayer->SetAnchoredPosition({0, GRID_Y});

    voters = Voters::Create(root, profilePlayer1, profilePlayer2, rectBarbedWire);
    Element* panel = voters->GetElement();
    panel->SetSizeDelta({TEXT_WIDTH, VOTER_PANEL_HEIGHT});
    panel->SetPivot({0.5, 0});
    panel->SetAnchoredPosition({0, Voters::PANEL_Y});

    // Timer, close and Continue hang from the safe area, over everything else.
    Element* top = design::UiKit::SafeFrame(root, QStringLiteral("safeArea"), 0);
    busTimer = BusTimer::Create(top);
    rectCloseButton = top->AddChild(QStringLiteral("rectCloseButton"));
    rectCloseButton->SetAnchors({0, 1}, {0, 1});
    rectCloseButton->SetPivot({0, 1});
    rectCloseButton->SetSizeDelta({CLOSE_SIZE, CLOSE_SIZE});
    rectCloseButton->SetAnchoredPosition({CLOSE_X, CLOSE_Y});
    {
        auto* disc = rectCloseButton->AddComponent<Image>();
        disc->SetShape(ImageShape::Circle);
        disc->SetColor(design::veil);
        auto* button = rectCloseButton->AddComponent<Button>();
        design::UiKit::StyleButton(button);
        button->OnClick.AddListener([this] { OnCloseButtonClick(); });
        // The sprite comes in its own colours; the next line tints it to be readable on the dark
        // disc.
        Element* icon = MakeSprite(rectCloseButton, QStringLiteral("imgIcon"), QStringLiteral("ui/icon-close"), {64, 64});
        icon->GetComponent<Image>()->SetColor(design::inkOnDark);
    }
    rectContinueButton = design::UiKit::MakeButton(top, QStringLiteral("rectContinueButton"), QString());
    rectContinueButton->SetAnchors({0.5, 1}, {0.5, 1});
    rectContinueButton->SetPivot({0.5, 1});
    rectContinueButton->SetSizeDelta({CONTINUE_WIDTH, design::buttonHeight});
    // Waits above the top edge until the host's sequence brings it down.
    rectContinueButton->SetAnchoredPosition({0, design::buttonHeight});
    if (Element* label = rectContinueButton->Find(u"txtLabel")) LocalizedText::Attach(label, "Continue");
    rectContinueButton->GetComponent<Button>()->OnClick.AddListener([this] { OnContinueButtonClick(); });
    rectContinueButton->SetActive(false);
}

// ================================================================================================
// Life
// ================================================================================================

void BattleGameMode::OnEnable() {
    // Runs at each showing, and the same elements serve question after question, so what an
    // earlier one moved, hid or set has to be put back here before PlayEntry.
    DataManager* data = DataManager::Instance;

    // 1. A fresh question.
    canvasGroupParentObject->SetAlpha(1);
    // Allows one changeQuestion event per question; OnContinueButtonClick uses it up.
    _canChangeQuestion = true;
    _hostContinue.Reset();
    if (GameManager::Instance) GameManager::Instance->SetGameState(GameState::Game);
    // Two flags, because the result comes in two stages. _resultTaken rises as soon as the event
    // lands and stops the remaining draw steps; _resultArrived rises after RESULT_DELAY, when the
    // result layout is put in place.
    _resultArrived = false;
    _resultTaken = false;
    if (ViewManager::Instance) ViewManager::Instance->LanguageSelectorVisible(false, false);
    _selectedPlayer1.clear();
    _selectedPlayer2.clear();

    // 2. The voter tiles of the room.
    DisableAllVoters();
    const int n = data ? data->GetPlayerCount() : 0;
    // Refills listVoters, which OnQuestionBoxTurned later hands to the draw. The loop below stops
    // at the smaller of the two counts: 3 players and 8 tiles show the first 3, while 10 players
    // and 8 tiles show 8.
    voters->GetListOfVoters(listVoters);
    for (int i = 0; i < n && i < int(listVoters.size()); ++i) listVoters[size_t(i)]->SetActive(true);

    // 3. The question.
    if (data) {
        const std::string number = data->GetQuestionNumber();
        txtQuestionNumber->SetText(QString::fromStdString(number) + QStringLiteral("/") +
                                   QString::number(data->GetTotalQuestions()));
        const std::string& question = data->GetQuestionText();
        txtQuestion->SetText(QString::fromStdString(question));
        data->WriteDataToLog("\nBattle Question " + number + ".  " + question + "\n");
    }

    // 4. The pair. A pair the store cannot name shows what it knows; the candidates without an
    //    id stay out of reach of a tap (OnCandidatesPlaced).
    const std::vector<std::string> pair = data ? data->GetBattlePlayers() : std::vector<std::string>{};
    if (pair.size() < 2) CustomLog::LogError(TAG, "Battle pair incomplete: " + std::to_string(pair.size()) + " ids");
    // A missing id becomes an empty string rather than stopping the question. The lookups below
    // skip empty ids and IsInRoom refuses them.
    _selectedPlayer1 = pair.size() > 0 ? pair[0] : std::string();
    _selectedPlayer2 = pair.size() > 1 ? pair[1] : std::string();
    auto nameOf = [data](const std::string& id) {
        PlayerPtr p = data && !id.empty() ? data->GetPlayerByID(id) : nullptr;
        return p ? p->playerName : std::string();
    };
    const std::string name1 = nameOf(_selectedPlayer1), name2 = nameOf(_selectedPlayer2);
    // Both names are needed, since one sentence holds the two of them; a single unknown player is
    // enough for the neutral subtitle.
    if (!Extensions::IsNullOrEmpty(name1) && !Extensions::IsNullOrEmpty(name2)) {
        rectSubTitle->GetComponent<Text>()->SetText(QString::fromStdString(
            Translate("2 Random players are picked", {{"BATTLEPLAYER1", name1}, {"BATTLEPLAYER2", name2}})));
    } else {
        // A candidate the roster does not know has no name to show: no sentence with a hole.
        CustomLog::LogWarning(TAG, "Battle pair names a player not in the room: \"" + _selectedPlayer1 + "\", \"" +
                                       _selectedPlayer2 + "\"");
        rectSubTitle->GetComponent<Text>()->SetText(QString::fromStdString(Translate("BATTLE_VOTE_SUBTITLE")));
    }

    // 5. Everything starts hidden.
    voters->ResetVoters();
    for (Element* e : {voters->GetElement(), rectCloseButton, rectContinueButton, busTimer->GetElement()}) e->SetActive(false);
    ActiveTitle(TitleSet::none);
    for (Element* e : {rectVoteOfPlayer1, rectVoteOfPlayer2, rectQuestionBox, rectBattleBoy, rectBattleGirl,
                       profilePlayer1->GetElement(), profilePlayer2->GetElement()})
        e->SetActive(false);
    // Taps stay closed through the whole draw; OnCandidatesPlaced opens them once the pictures
    // have reached their voting height.
    profilePlayer1->interactable = false;
    profilePlayer2->interactable = false;
    rectBarbedWire->SetActive(false);
    rectSelectTwoPlayer->SetActive(false);
    // Empties the bar and ends a countdown left from the last question before the timer slides in
    // again.
    busTimer->ResetTimer();
    // Both handles go into _subscriptions, which OnDisable clears. Without that a second showing
    // would add a second handler and one result would be handled twice.
    _subscriptions += SocketHandlerManager::OnResultArrival.Subscribe([this] { OnResultArrived(); });
    _subscriptions += SocketHandlerManager::OnHostChanged.Subscribe([this] { _hostContinue.HostChanged(); });
    // Passing false brings the timer in with an empty bar. The countdown waits for
    // OnCandidatesPlaced, so nothing appears to run out while the draw is still playing.
    busTimer->BringBusTimer(false);

    // Where the candidates wait for their entrance: beyond the side of their fighter.
    profilePlayer1->GetElement()->SetAnchoredPosition({Extensions::PositionOutLeft(profilePlayer1->GetElement()).x, FIGHTER_Y});
    profilePlayer2->GetElement()->SetAnchoredPosition({Extensions::PositionOutRight(profilePlayer2->GetElement()).x, FIGHTER_Y});
    // The last question may have left the button at its resting place, and the next slide has to
    // begin above the edge again.
    rectContinueButton->SetAnchoredPosition({0, design::buttonHeight});

    // 6.
    PlayEntry();
}

// A hidden screen must not react to results or host changes; the next OnEnable subscribes anew.
void BattleGameMode::OnDisable() {
    _subscriptions.Clear();
    voters->ResetVoters();
}

// Copying the pictures each frame means the tweens need to move just the pictures; the names and
// shares follow without tweens of their own.
void BattleGameMode::LateUpdate() { FollowCandidates(); }

// The labels' holders stand where the pictures stand, shown with them.
void BattleGameMode::FollowCandidates() {
    const std::pair<OnlyPlayerProfile*, Element*> pairs[] = {{profilePlayer1, _labelsPlayer1}, {profilePlayer2, _labelsPlayer2}};
    for (const auto& [candidate, holder] : pairs) {
        Element* picture = candidate->GetElement();
        holder->SetAnchors(picture->AnchorMin(), picture->AnchorMax());
        holder->SetPivot(picture->Pivot());
        holder->SetSizeDelta(picture->SizeDelta());
        holder->SetAnchoredPosition(picture->AnchoredPosition());
        holder->SetScale(picture->Scale());
        // Switches the holder only on a real change, not once per frame.
        if (holder->ActiveSelf() != picture->ActiveSelf()) holder->SetActive(picture->ActiveSelf());
    }
}

// Sets all six texts on each call, so two pairs can never show together and none clears the lot.
void BattleGameMode::ActiveTitle(TitleSet set) {
    rectTitle->SetActive(set == TitleSet::titleMain);
    rectSubTitle->SetActive(set == TitleSet::titleMain);
    rectTitleVote->SetActive(set == TitleSet::titleVoteNow);
    rectSubTitleVote->SetActive(set == TitleSet::titleVoteNow);
    rectTitleResult->SetActive(set == TitleSet::titleResult);
    rectSubTitleBattleOver->SetActive(set == TitleSet::titleResult);
}

void BattleGameMode::DisableAllVoters() {
    for (Element* e : listVoters)
        if (e) e->SetActive(false);
}

// ---- The draw -----------------------------------------------------------------------------------

void BattleGameMode::PlayEntry() {
    // Each element starts just outside the canvas, on the side that From names, and springs to its
    // resting place. The start is set explicitly because the last question may have left the
    // element anywhere.
    Tweens& tweens = GetEngine()->TweenManager();
    rectCloseButton->SetActive(true);
    tweens.AnchorPosY(rectCloseButton, CLOSE_Y, 0.5).From(Extensions::PositionOutUp(rectCloseButton).y).SetEase(Ease::OutElastic);
    ActiveTitle(TitleSet::titleMain);
    tweens.AnchorPosX(rectTitle, 0, 1.5).From(Extensions::PositionOutLeft(rectTitle).x).SetEase(Ease::OutElastic);
    tweens.AnchorPosX(rectSubTitle, 0, 1.5).From(Extensions::PositionOutRight(rectSubTitle).x).SetEase(Ease::OutElastic);
    rectBattleBoy->SetActive(true);
    tweens.AnchorPosX(rectBattleBoy, BOY_X, 0.5).From(Extensions::PositionOutLeft(rectBattleBoy).x).SetEase(Ease::OutElastic);
    rectBattleGirl->SetActive(true);
    tweens.AnchorPosX(rectBattleGirl, GIRL_X, 0.5).From(Extensions::PositionOutRight(rectBattleGirl).x).SetEase(Ease::OutElastic);
    rectBarbedWire->SetActive(true);
    tweens.AnchorPosY(rectBarbedWire, WIRE_DRAW_Y, 0.5).From(Extensions::PositionOutBottom(rectBarbedWire).y).SetEase(Ease::OutElastic);
    rectSelectTwoPlayer->SetActive(true);
    // This tween carries the sequence on: OnGridEntered runs when it ends, after half a second,
    // while the titles go on sliding for another second.
    tweens.AnchorPosY(rectSelectTwoPlayer, GRID_Y, 0.5)
        .From(Extensions::PositionOutBottom(rectSelectTwoPlayer).y)
        .SetEase(Ease::OutElastic)
        .OnComplete([this] { OnGridEntered(); });
}

// 7.
void BattleGameMode::OnGridEntered() {
    // A result can arrive, or the screen can be hidden, while the tween still runs.
    // OnResultArrived stops routines but kills the tweens only after a reconnection, so each
    // callback of the draw has to check for itself.
    if (_resultTaken || !IsActiveAndEnabled()) return;
    rectQuestionBox->SetActive(true);
    rectQuestionBox->SetAnchoredPosition(QUESTION_BOX_DRAW);
    // Starts the box a quarter turn away; the tween below turns it back to 0 about the pivot at
    // its right.
    rectQuestionBox->SetRotationZ(90);
    GetEngine()->TweenManager().Rotate(rectQuestionBox, 0, 1.0).SetEase(Ease::OutElastic).OnComplete([this] {
        OnQuestionBoxTurned();
    });
    // The wait in this routine counts from here and not from the end of the draw. The box needs
    // its 1.0 second before SelectRandomTwoPlayers starts, so AFTER_DRAW_WAIT must cover that
    // second and the draw itself.
    StartRoutine(AfterDrawSequence());
}

// 8.
void BattleGameMode::OnQuestionBoxTurned() {
    if (_resultTaken || !IsActiveAndEnabled() || !rectSelectTwoPlayer->ActiveInHierarchy()) return;
    // The pair is already settled: _selectedPlayer1 and _selectedPlayer2 came from the store in
    // OnEnable, and this call passes on just the tiles.
    selectTwoPlayer->SelectRandomTwoPlayers(listVoters);
}

// 9.
Routine BattleGameMode::AfterDrawSequence() {
    co_await WaitForSeconds(AFTER_DRAW_WAIT);
    // No check of _resultTaken is needed after the wait: OnResultArrived stops all routines, so a
    // result that comes during it ends the sequence there.
    Tweens& tweens = GetEngine()->TweenManager();
    Extensions::AnimateOutBottom(rectSelectTwoPlayer, 0.5);
    Extensions::AnimateOutLeft(rectTitle, 0.5);
    Extensions::AnimateOutRight(rectSubTitle, 0.5);
    ActiveTitle(TitleSet::titleVoteNow);
    tweens.AnchorPosX(rectTitleVote, 0, 0.5).From(Extensions::PositionOutRight(rectTitleVote).x).SetEase(Ease::OutElastic);
    tweens.AnchorPosX(rectSubTitleVote, 0, 0.5).From(Extensions::PositionOutLeft(rectSubTitleVote).x).SetEase(Ease::OutElastic);
    // Both places are read before the fighters start to leave, because the candidates are to land
    // exactly there. Read in the callbacks they would already lie off screen.
    const Vector2 p1 = rectBattleBoy->AnchoredPosition();
    const Vector2 p2 = rectBattleGirl->AnchoredPosition();
    tweens.AnchorPosX(rectBattleBoy, Extensions::PositionOutLeft(rectBattleBoy).x, 0.5).OnComplete([this, p1] { OnBoyLeft(p1); });
    tweens.AnchorPosX(rectBattleGirl, Extensions::PositionOutRight(rectBattleGirl).x, 0.5).OnComplete([this, p2] {
        OnGirlLeft(p2);
    });
}

namespace {
// Find reaches the label inside its tag, and the label's parent is therefore the tag to resize.
void ShowName(OnlyPlayerProfile* profile, Element* labels) {
    Element* label = labels->Find(u"txtPlayerName");
    if (!label) return;
    auto* text = label->GetComponent<Text>();
    text->SetText(QString::fromStdString(profile->playerName));
    // The tag hugs the name, up to the widest a name may take.
    if (Element* tag = label->Parent()) {
        // The label is narrower than its tag by the padding, so its size delta is negative and the
        // sign is turned here. The tag becomes text plus padding, at most 400 + 120 = 520; a
        // longer name has to shrink inside it.
        const double padding = -label->SizeDelta().x;
        tag->SetWidth(std::min(CANDIDATE_SIZE + 120, text->PreferredSize().x + padding));
        // Without a name an empty pill would remain under the picture, so the tag goes too.
        tag->SetActive(!profile->playerName.empty());
    }
}

// Fills a candidate from the roster. An unknown player still gets the id, with an empty name and
// picture address, and IsInRoom later keeps that candidate closed to taps.
void GiveCandidate(OnlyPlayerProfile* profile, Element* labels, const std::string& id,
                   OnlyPlayerProfile::ClickCallback onClick) {
    PlayerPtr player = DataManager::Instance && !id.empty() ? DataManager::Instance->GetPlayerByID(id) : nullptr;
    profile->SetPlayerDetails(player ? player->playerName : std::string(), id,
                              player ? player->playerProfileImageURL : std::string(), std::move(onClick));
    ShowName(profile, labels);
}
} // namespace

// 10.
void BattleGameMode::OnBoyLeft(Vector2 p1) {
    if (_resultTaken || !IsActiveAndEnabled()) return;
    // The click callback passes the touched point on, so the vote belongs to a spot on the picture
    // and not just to the candidate.
    GiveCandidate(profilePlayer1, _labelsPlayer1, _selectedPlayer1, [this](Vector2 point) { voters->OnLeftPlayerClick(point); });
    profilePlayer1->GetElement()->SetActive(true);
    GetEngine()->TweenManager().AnchorPos(profilePlayer1->GetElement(), p1, CANDIDATE_MOVE).SetEase(Ease::OutElastic);
}

// 11.
void BattleGameMode::OnGirlLeft(Vector2 p2) {
    if (_resultTaken || !IsActiveAndEnabled()) return;
    GiveCandidate(profilePlayer2, _labelsPlayer2, _selectedPlayer2, [this](Vector2 point) { voters->OnRightPlayerClick(point); });
    profilePlayer2->GetElement()->SetActive(true);
    // Only the second candidate's tween leads on. Both fighters leave at the same moment and both
    // moves last CANDIDATE_MOVE, so the first candidate has landed as well by then.
    GetEngine()
        ->TweenManager()
        .AnchorPos(profilePlayer2->GetElement(), p2, CANDIDATE_MOVE)
        .SetEase(Ease::OutElastic)
        .OnComplete([this] { OnCandidatesPlaced(); });
}

void BattleGameMode::OnCandidatesPlaced() {
    if (_resultTaken || !IsActiveAndEnabled()) return;
    Tweens& tweens = GetEngine()->TweenManager();
    for (OnlyPlayerProfile* candidate : {profilePlayer1, profilePlayer2}) {
        // Only y moves, so each candidate keeps the x of its fighter. The pointer is captured by
        // value, which gives each callback its own candidate after the loop has ended.
        tweens.AnchorPosY(candidate->GetElement(), CANDIDATE_VOTE_Y, 0.5).OnComplete([this, candidate] {
            // A candidate who is not in the room cannot be voted for.
            if (!_resultArrived && IsInRoom(candidate->playerID)) candidate->interactable = true;
        });
    }
    tweens.AnchorPosY(rectBarbedWire, WIRE_VOTE_Y, 0.5);
    tweens.AnchorPosY(rectQuestionBox, QUESTION_BOX_VOTE_Y, 0.5);
    // Counts from the server's start of the question, so the time spent on the draw is already
    // gone: with a limit of 30 seconds and 9 used up, the bar begins near 30 percent and not at
    // zero.
    if (DataManager::Instance) busTimer->StartBusTimer(DataManager::Instance->GetQuestionStartedAt());
    voters->GetElement()->SetActive(true);
}

// ---- The result ---------------------------------------------------------------------------------

void BattleGameMode::OnResultArrived() {
    // Once the layout is in place further events are ignored. One that comes during the delay
    // still passes, and the delay then starts over.
    if (_resultArrived) return;
    if (DataManager::reconnectionTime != DataManager::RECONNECTION_TIME_NONE) GetEngine()->TweenManager().KillAll(false);
    // Has to come before StartRoutine, or it would stop the new delay as well. It ends a pending
    // AfterDrawSequence; the tween callbacks are not routines, which is why the flag below is
    // needed too.
    StopAllRoutines();
    _resultTaken = true;
    StartRoutine(ResultDelay());
}

Routine BattleGameMode::ResultDelay() {
    co_await WaitForSeconds(RESULT_DELAY);
    ProcessOnResultArrived();
}

void BattleGameMode::ProcessOnResultArrived() {
    Tweens& tweens = GetEngine()->TweenManager();
    // The draw may still be moving these; the result layout puts them where it wants them.
    for (Element* e : {profilePlayer1->GetElement(), profilePlayer2->GetElement(), rectBarbedWire, rectQuestionBox})
        tweens.Kill(e);

    // Hides the fighters and the grid in one step, whatever stage the draw had reached; OnEnable
    // sets the alpha back to 1.
    canvasGroupParentObject->SetAlpha(0);
    profilePlayer1->GetElement()->SetActive(true);
    // These are the places OnCandidatesPlaced aims for. A draw that was cut short and one that ran
    // to its end thus leave the same picture for FinishResult to move.
    profilePlayer1->GetElement()->SetAnchoredPosition({BOY_X, CANDIDATE_VOTE_Y});
    profilePlayer2->GetElement()->SetActive(true);
    profilePlayer2->GetElement()->SetAnchoredPosition({GIRL_X, CANDIDATE_VOTE_Y});
    rectBarbedWire->SetActive(true);
    rectBarbedWire->SetAnchoredPosition({0, WIRE_VOTE_Y});
    rectQuestionBox->SetActive(true);
    rectQuestionBox->SetAnchoredPosition({QUESTION_BOX_DRAW.x, QUESTION_BOX_VOTE_Y});
    // Upright even when the result came in the middle of the swing.
    rectQuestionBox->SetRotationZ(0);

    _resultArrived = true;
    profilePlayer1->interactable = false;
    profilePlayer2->interactable = false;
    voters->GetElement()->SetActive(false);
    if (IsActiveAndEnabled()) StartRoutine(ResultSequence());
}

// Used for votes restored after a reconnection and for votes counted by the server. It does not
// wait for the flight; ResultSequence does that later through IsAnimationRunning.
void BattleGameMode::Fly(OnlyPlayerProfile* candidate, const std::string& userId, const std::optional<Vector2Data>& location) {
    Element* voter = voters->GetBattleVoterByID(userId);
    // A vote without a point lands on the middle of the picture.
    const Vector2 end = location ? location->ToVector2() : candidate->GetElement()->Position();
    voters->AnimateVoterToPlayerPos(candidate->GetElement(), voter, end, 1);
}

Routine BattleGameMode::ResultSequence() {
    DataManager* data = DataManager::Instance;
    if (!data) co_return;

    // 1. Votes given before a reconnection.
    if (GameManager::Instance)
        if (const auto& answers = GameManager::Instance->GetReconAnswerData())
            for (const auto& answer : *answers) {
                // The left candidate's id: the picture may not carry it yet when the result
                // cuts the draw short.
                OnlyPlayerProfile* candidate = answer.votedTo == _selectedPlayer1 ? profilePlayer1 : profilePlayer2;
                // The choice above compares with the first id alone: with candidates A and B, a
                // vote for A flies left and one for anything else flies right.
                Fly(candidate, answer.userId, answer.location);
            }

    // 2.
    const auto r1 = data->GetResultUserFromID(_selectedPlayer1);
    // Both records are needed, because the shares are shown side by side.
    const auto r2 = data->GetResultUserFromID(_selectedPlayer2);
    if (!r1 || !r2) {
        CustomLog::LogError(TAG, "Candidate Result not found");
        // No shares to show, but the question is over: the host must still move the room on.
        FinishResult(false);
        co_return;
    }

    // 3.
    profilePlayer1->SetPlayerDetails(r1->name, r1->id, r1->profile, nullptr);
    // Name and picture now come from the result record and no longer from the roster, and no vote
    // callback is passed along.
    profilePlayer2->SetPlayerDetails(r2->name, r2->id, r2->profile, nullptr);
    ShowName(profilePlayer1, _labelsPlayer1);
    ShowName(profilePlayer2, _labelsPlayer2);

    // 4.
    const int total = data->GetTotalVoteCasted();
    rectVoteOfPlayer1->GetComponent<Text>()->SetText(QString::number(SharePercent(r1->voteCount, total)) + QStringLiteral("%"));
    rectVoteOfPlayer2->GetComponent<Text>()->SetText(QString::number(SharePercent(r2->voteCount, total)) + QStringLiteral("%"));

    // 5. Counted votes whose flight this phone has not seen yet.
    const std::vector<Element*> active = voters->GetActiveVoters();
    const int players = int(data->GetPlayerArray().size());
    // players - total is the number who did not vote, and their tiles rightly stay. Active tiles
    // beyond that number belong to votes not yet shown: with 8 players, 6 votes and 5 active
    // tiles, 5 - (8 - 6) = 3 are pending; with 2 active tiles it is 0 and nothing flies.
    const int pending = int(active.size()) - (players - total);
    if (pending > 0) {
        CustomLog::Log("BATTLE RESULT", "Total Vote Casted is: " + std::to_string(total) +
                                            ", This many ui is pendign: " + std::to_string(pending));
        // Goes by the tiles and not by the votes, so a vote whose tile is no longer active is not
        // flown again, and the tile of someone who did not vote matches nothing and stays. The
        // list is a local copy, so flights cannot disturb the loop.
        for (Element* tile : active) {
            auto* profile = tile->GetComponent<OnlyPlayerProfile>();
            if (!profile) continue;
            const std::string id = profile->playerID;
            for (const auto& vote : r1->votes)
                if (vote.userId == id) Fly(profilePlayer1, vote.userId, vote.location);
            for (const auto& vote : r2->votes)
                if (vote.userId == id) Fly(profilePlayer2, vote.userId, vote.location);
        }
    }

    // 6.
    while (voters->IsAnimationRunning()) co_await EndOfFrame();

    // 7.
    FinishResult(true);
}

// The common end of both result paths; showShares is false when a candidate's record is missing,
// and then just the percentages stay hidden.
void BattleGameMode::FinishResult(bool showShares) {
    // Ends the countdown first, so OnLocalTimerEnded cannot fire once the result is on show.
    busTimer->ResetTimer();
    busTimer->GetElement()->SetActive(false);
    _hostContinue.Settle();
    Tweens& tweens = GetEngine()->TweenManager();
    Extensions::AnimateOutLeft(rectTitleVote, 0.5);
    Extensions::AnimateOutRight(rectSubTitleVote, 0.5);
    ActiveTitle(TitleSet::titleResult);
    tweens.AnchorPosX(rectTitleResult, 0, 0.5).From(Extensions::PositionOutRight(rectTitleResult).x).SetEase(Ease::OutElastic);
    tweens.AnchorPosX(rectSubTitleBattleOver, 0, 0.5)
        .From(Extensions::PositionOutLeft(rectSubTitleBattleOver).x)
        .SetEase(Ease::OutElastic);
    rectVoteOfPlayer1->SetActive(showShares);
    rectVoteOfPlayer2->SetActive(showShares);
    // These four move in y alone and rely on the x values set by ProcessOnResultArrived. The names
    // and shares come along through FollowCandidates.
    tweens.AnchorPosY(rectQuestionBox, QUESTION_BOX_RESULT_Y, 0.5);
    tweens.AnchorPosY(profilePlayer1->GetElement(), CANDIDATE_RESULT_Y, 0.5);
    tweens.AnchorPosY(profilePlayer2->GetElement(), CANDIDATE_RESULT_Y, 0.5);
    tweens.AnchorPosY(rectBarbedWire, WIRE_RESULT_Y, 0.5);
}

// The button is switched on while it still sits above the edge, so it is first seen as it slides
// in.
Routine BattleGameMode::ContinueSequence(double wait) {
    co_await WaitForSeconds(wait);
    rectContinueButton->SetActive(true);
    co_await GetEngine()->TweenManager().AnchorPosY(rectContinueButton, CONTINUE_REST_Y, 0.5).SetEase(Ease::OutElastic);
}

void BattleGameMode::StartContinue() {
    // The handle is kept so that WithdrawContinue can stop the sequence, even during its wait.
    _continueRoutine = StartRoutine(ContinueSequence(AppConstants::CONTINUE_BUTTON_WAIT));
}

// No longer the host (an old host back in the room): its Continue would be refused anyway.
void BattleGameMode::WithdrawContinue() {
    // The routine goes first, so it cannot show the button again afterwards. The slide is a tween
    // of its own and is killed separately; otherwise it would go on moving the button after the
    // position is reset.
    StopRoutine(_continueRoutine);
    if (Engine* engine = GetEngine()) engine->TweenManager().Kill(rectContinueButton);
    rectContinueButton->SetActive(false);
    // Back above the edge, so a later ContinueSequence can slide it in from the start.
    rectContinueButton->SetAnchoredPosition({0, design::buttonHeight});
}

// False for an empty id and when there is no store, so a candidate without an id can never be
// opened to votes.
bool BattleGameMode::IsInRoom(const std::string& id) {
    return !id.empty() && DataManager::Instance && DataManager::Instance->GetPlayerByID(id);
}

// Whole percent for the labels. 2 of 3 votes give 66.67 and show 66, 1 of 3 shows 33, so the two
// shares may add up to 99. With no votes at all both are 0 and the division is skipped.
int BattleGameMode::SharePercent(int voteCount, int totalVotes) {
    if (totalVotes <= 0) return 0;
    const float share = float(voteCount) / float(totalVotes) * 100.0f;
    return int(share); // cut toward zero
}

// ---- Buttons ------------------------------------------------------------------------------------

void BattleGameMode::OnContinueButtonClick() {
    if (!_canChangeQuestion) return;
    // Cleared before the event goes out, so a second tap on the same question does nothing;
    // OnEnable sets it again for the next one.
    _canChangeQuestion = false;
    if (GameManager::Instance) GameManager::Instance->EmitSocketEvent(EmitType::changeQuestion);
}

// Hands over the timer as an IQuestionTimer, so the countdown can be reset on the way out without
// GameManager having to know this screen.
void BattleGameMode::OnCloseButtonClick() {
    if (GameManager::Instance) GameManager::Instance->LeaveBattle(busTimer);
}

// Without a localization the key itself is returned, so the subtitle would read
// BATTLE_VOTE_SUBTITLE rather than stay empty. The parameters are name and value pairs for the
// places in the sentence; an empty list takes the plain lookup.
std::string BattleGameMode::Translate(const std::string& key,
                                      const std::vector<std::pair<std::string, std::string>>& params) const {
    platform::ILocalization* localization = LocalizedText::DefaultLocalization();
    if (!localization) return key;
    return params.empty() ? localization->Translate(key) : localization->Translate(key, params);
}
