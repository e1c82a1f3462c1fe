/*
 * Builds the end-of-game podium in code, fills it from the standings and reveals it step by step.
 * Create leaves the tree inactive, so the work starts when the view is enabled: OnEnable reads the
 * first three places, fills the labels and pictures, closes the connection and starts a chain of
 * tweens whose completions call the next step. OnDisable raises a generation number that makes
 * late steps give up, then stops the tweens and puts the stars back. The share buttons run a
 * coroutine that takes a screenshot and picks between a named app, the general sheet and a popup.
 */
#include "end/ceremony/CeremonyView.h"

#include "end/ceremony/EndColumn.h"
#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "app/language/LocalizedText.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "platform/IShare.h"
#include "setup/entry/widgets/OnlyPlayerProfile.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/ports/INavigation.h"
#include "state/ports/IPopups.h"

#include <cmath>

using namespace engine;
using design::UiKit;

namespace {

// The stand-ins of a place the standings left empty.
constexpr const char* FALLBACK_LANGUAGE = "en";
constexpr const char* NO_QUESTION_PREFIX = "Question not available for language: ";

// ---- The look -------------------------------------------------------------------------------
// The winner block: a heading, the picture in its sun-ray frame with the stars around its top,
// the name and the question.
constexpr double WINNER_HEIGHT = 900;
constexpr double WINNER_HEADING_Y = 400;
constexpr double WINNER_HEADING_HEIGHT = 96;
// The picture's size follows from this one: 460 * 400 / 600 is about 306.7, so it fills the hole
// at any frame size.
constexpr double WINNER_FRAME_SIZE = 460;
constexpr double WINNER_FRAME_Y = 0;
// The hole of the frame is 400 of its 600 units.
constexpr double WINNER_PICTURE_SIZE = WINNER_FRAME_SIZE * 400.0 / 600.0;
constexpr double WINNER_NAME_Y = -300;
constexpr double WINNER_NAME_HEIGHT = 120;
constexpr double WINNER_NAME_SIZE = 88;
constexpr double WINNER_QUESTION_Y = -405;
constexpr double WINNER_QUESTION_HEIGHT = 110;
constexpr double WINNER_GLOW_SIZE = 680;
// The stars' parent sits on the top of the frame. They start tucked behind the picture and come
// out around its top, the middle one crowning it.
constexpr double STARS_ANCHOR_Y = 240;
constexpr double STAR_SIZE = 170;
constexpr double STAR_MIDDLE_SIZE = 200;
// Cancels STARS_ANCHOR_Y: 240 - 240 = 0, which is WINNER_FRAME_Y, so the stars start at the centre
// of the frame. Moving the frame or the anchor means changing this too.
const Vector2 STAR_START{0, -240};

constexpr double MENTIONS_TITLE_Y = -120;
constexpr double MENTIONS_TITLE_HEIGHT = 96;

// An honourable mention: a card with the picture (ringed in its place's colour and numbered),
// the question and the share of its votes.
constexpr double RUNNER_UP_HEIGHT = 300;
constexpr double RUNNER_UP_PICTURE_SIZE = 210;
constexpr double RUNNER_UP_PICTURE_LEFT = 48; // from the card's left edge
constexpr double RUNNER_UP_RING = 12;
constexpr double RUNNER_UP_BADGE_SIZE = 78;
// 48 + 210 + 40 = 298 units from the card's left edge: the picture's margin, its width and a gap.
constexpr double RUNNER_UP_QUESTION_LEFT = RUNNER_UP_PICTURE_LEFT + RUNNER_UP_PICTURE_SIZE + 40;
constexpr double RUNNER_UP_PERCENT_RIGHT = 32; // from the card's right edge
constexpr double RUNNER_UP_PERCENT_WIDTH = 250;
constexpr double RUNNER_UP_PERCENT_SIZE = 92;
constexpr double RUNNER_UP_TEXT_HEIGHT = 240;
constexpr double RUNNER_UP_NAME_Y = 64;
constexpr double RUNNER_UP_NAME_HEIGHT = 84;
constexpr double RUNNER_UP_NAME_SIZE = 52;
constexpr double RUNNER_UP_QUESTION_Y = -34;
constexpr double RUNNER_UP_QUESTION_HEIGHT = 150;

// The buttons' row: play again in the middle, a round share button on each side.
constexpr double RESTART_WIDTH = 540;
constexpr double SHARE_BUTTON_SIZE = 192;

// The trumpets: festive pieces down both sides of the winner, three a side.
constexpr double TRUMPET_SIZE = 112;
// The spots below are from the centre of the tall phone's column, which is 1156 wide.
constexpr double TRUMPET_COLUMN_HALF = 578;
// The rest position here is measured from the column's centre; BuildTrumpets turns its x into a
// distance from the nearer edge.
struct TrumpetSpot {
    const char* name;
    const char* sprite;
    Vector2 rest;
    double rotation;
};
// BuildTrumpets pairs these with its field arrays by index and loops over exactly six, so the
// order (left side top to bottom, then right side) and the count must match there.
const TrumpetSpot TRUMPET_SPOTS[] = {
    {"rectTLT", "ui/confetti-1", {-530, 930}, -20}, {"rectTLM", "ui/confetti-3", {-555, 640}, 12},
    {"rectTLB", "ui/confetti-5", {-530, 330}, -8},  {"rectTRT", "ui/confetti-2", {530, 930}, 16},
    {"rectTRM", "ui/confetti-4", {555, 640}, -14},  {"rectTRB", "ui/confetti-6", {530, 330}, 22},
};

// The colour comes in by value, so the shared design colour passed in is not altered.
QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Adds a decoration placed from its parent's centre. It is no raycast target, so it does not take
// taps meant for a button.
Element* AddSprite(Element* parent, const QString& name, const char* sprite, Vector2 at, Vector2 size) {
    Element* e = parent->AddChild(name);
    e->Place({0.5, 0.5}, at, size);
    auto* image = e->AddComponent<Image>();
    image->SetSprite(Sprite::Load(QString::fromLatin1(sprite)));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return e;
}

// Null for a null element and for one without a Text. SetText skips such an element, while the
// code that uses the result directly relies on the element being a label.
Text* TextOf(Element* e) { return e ? e->GetComponent<Text>() : nullptr; }

void SetText(Element* e, const std::string& text) {
    if (Text* t = TextOf(e)) t->SetText(QString::fromStdString(text));
}

// The first percent sign belongs to the place marker and the last one is literal: 42 gives "42%".
QString PercentText(int percentage) { return QStringLiteral("%1%").arg(percentage); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Building

CeremonyView* CeremonyView::Create(Element* canvas, EndServices services) {
    Element* root = canvas->AddChild(QStringLiteral("CeremonyView"));
    root->Stretch();
    // Inactive before the component is added: OnEnable uses the buttons, stars and pictures
    // without null checks, so the view must not be enabled before Build has made them.
    root->SetActive(false);
    auto* view = root->AddComponent<CeremonyView>();
    // Set before Build, which hands the localization on to the labels.
    view->_services = std::move(services);
    view->Build();
    return view;
}

void CeremonyView::Build() {
    UiKit::Background(GetElement());
    Element* root = EndColumn::Create(GetElement());
    // Loaded before the winner and the cards are built, since both put it into their pictures.
    spriteGrayPlaceholder = Sprite::Load(QStringLiteral("ui/avatar-placeholder-gray"));

    BuildTrumpets(root);
    BuildWinner(root);

    rectHonorableMentionsTitle = UiKit::Label(root, QStringLiteral("rectHonorableMentionsTitle"), QString(),
                                              design::type::body * 1.25, design::accent, FontRole::Display, true);
    EndColumn::SpanWidth(rectHonorableMentionsTitle, MENTIONS_TITLE_Y, MENTIONS_TITLE_HEIGHT);
    TextOf(rectHonorableMentionsTitle)->SetWrap(false);
    TextOf(rectHonorableMentionsTitle)->SetMinFontSize(design::type::caption);
    LocalizedText::Attach(rectHonorableMentionsTitle, "CEREMONY_HONORABLE_MENTIONS", {}, _services.localization);

    // The number passed is the place in the standings, while names and fields count the mentions:
    // place 2 fills the runnerUp1 fields and place 3 the runnerUp2 ones.
    rectRunnerUp1 = BuildRunnerUp(root, 2, RUNNER_UP_1_Y, &runnerUp1, &imgRunnerUp1, &txtNameRunnerUp1, &txtQuestionRunnerUp1,
                                  &txtPercentageVotesRunnerUp1);
    rectRunnerUp2 = BuildRunnerUp(root, 3, RUNNER_UP_2_Y, &runnerUp2, &imgRunnerUp2, &txtNameRunnerUp2, &txtQuestionRunnerUp2,
                                  &txtPercentageVotesRunnerUp2);
    BuildButtons(root);
}

void CeremonyView::BuildWinner(Element* root) {
    rectWinnerParent = root->AddChild(QStringLiteral("rectWinnerParent"));
    EndColumn::SpanWidth(rectWinnerParent, WINNER_Y, WINNER_HEIGHT);

    Element* glow = rectWinnerParent->AddChild(QStringLiteral("imgWinnerGlow"));
    glow->Place({0.5, 0.5}, {0, WINNER_FRAME_Y}, {WINNER_GLOW_SIZE, WINNER_GLOW_SIZE});
    auto* glowImage = glow->AddComponent<Image>();
    glowImage->SetShape(ImageShape::Circle);
    glowImage->SetColor(WithAlpha(design::accent, 0.10));
    glowImage->SetRaycastTarget(false);

    Element* heading = UiKit::Label(rectWinnerParent, QStringLiteral("txtWinnerHeading"), QString(),
                                    design::type::body * 1.25, design::accent, FontRole::Display, true);
    EndColumn::SpanWidth(heading, WINNER_HEADING_Y, WINNER_HEADING_HEIGHT);
    TextOf(heading)->SetWrap(false);
    TextOf(heading)->SetMinFontSize(design::type::caption);
    LocalizedText::Attach(heading, "CEREMONY_WINNER", {}, _services.localization);

    // The stars sit behind the picture until the entry sends them out.
    Element* stars = rectWinnerParent->AddChild(QStringLiteral("rectStars"));
    // A parent of zero size is just an origin: the stars' positions and their tween targets are
    // offsets from this point.
    stars->Place({0.5, 0.5}, {0, STARS_ANCHOR_Y}, {0, 0});
    rectStarLeft = AddSprite(stars, QStringLiteral("rectStarLeft"), "ui/star", STAR_START, {STAR_SIZE, STAR_SIZE});
    rectStarLeft->SetRotationZ(14);
    rectStarRight = AddSprite(stars, QStringLiteral("rectStarRight"), "ui/star", STAR_START, {STAR_SIZE, STAR_SIZE});
    rectStarRight->SetRotationZ(-14);
    rectStarMiddle = AddSprite(stars, QStringLiteral("rectStarMiddle"), "ui/star", STAR_START,
                               {STAR_MIDDLE_SIZE, STAR_MIDDLE_SIZE});

    // Added after the stars, and the picture after the frame: this order of children is what keeps
    // the stars behind both.
    AddSprite(rectWinnerParent, QStringLiteral("imgWinnerFrame"), "ui/winner-frame", {0, WINNER_FRAME_Y},
              {WINNER_FRAME_SIZE, WINNER_FRAME_SIZE});
    imgWinnerPFP = rectWinnerParent->AddChild(QStringLiteral("imgWinnerPFP"));
    imgWinnerPFP->Place({0.5, 0.5}, {0, WINNER_FRAME_Y}, {WINNER_PICTURE_SIZE, WINNER_PICTURE_SIZE});
    auto* picture = imgWinnerPFP->AddComponent<Image>();
    picture->SetShape(ImageShape::Circle);
    // The placeholder stands until FillWinner loads a picture, and stays if there is none to load.
    picture->SetSprite(spriteGrayPlaceholder);
    picture->SetRaycastTarget(false);

    txtWinnerName = UiKit::Label(rectWinnerParent, QStringLiteral("txtWinnerName"), QString(), WINNER_NAME_SIZE,
                                 design::inkOnDark, FontRole::Display, true);
    EndColumn::SpanWidth(txtWinnerName, WINNER_NAME_Y, WINNER_NAME_HEIGHT);
    // With wrapping off a long name stays on one line; the minimum size below limits how small it
    // may get.
    TextOf(txtWinnerName)->SetWrap(false);
    TextOf(txtWinnerName)->SetMinFontSize(design::type::body);

    txtWinnerQuestion = UiKit::Label(rectWinnerParent, QStringLiteral("txtWinnerQuestion"), QString(),
                                     design::type::body, WithAlpha(design::inkOnDark, 0.85));
    EndColumn::SpanWidth(txtWinnerQuestion, WINNER_QUESTION_Y, WINNER_QUESTION_HEIGHT, 40);
    TextOf(txtWinnerQuestion)->SetMinFontSize(design::type::caption * 0.85);
}

// Builds the card of one honourable mention and hands its parts back through the pointers, which
// must all be valid as they are written without a check. The caller keeps them in fields that
// FillRunnerUp and the entry animation use later.
Element* CeremonyView::BuildRunnerUp(Element* root, int position, double y, OnlyPlayerProfile** profile,
                                     Element** img, Element** name, Element** question, Element** percentage) {
    // Place 2 is silver and any other number bronze, which fits the two calls in Build.
    const QColor placeColour = position == 2 ? design::silver : design::bronze;
    Element* card = UiKit::MakeCard(root, QStringLiteral("rectRunnerUp%1").arg(position - 1));
    EndColumn::SpanWidth(card, y, RUNNER_UP_HEIGHT);

    // A band of the place's colour down the left edge.
    Element* band = card->AddChild(QStringLiteral("imgPlaceBand"));
    // 210 + 96 = 306 units wide: the picture with 48 on either side, matching
    // RUNNER_UP_PICTURE_LEFT. A change to that margin needs the 96 changed as well.
    band->Place({0, 0.5}, {0, 0}, {RUNNER_UP_PICTURE_SIZE + 96, RUNNER_UP_HEIGHT});
    auto* bandImage = band->AddComponent<Image>();
    bandImage->SetCornerRadius(design::radius::card);
    bandImage->SetColor(WithAlpha(placeColour, 0.45));
    bandImage->SetRaycastTarget(false);

    // The mention's picture is a player picture that does nothing when tapped.
    *profile = OnlyPlayerProfile::Create(card, QStringLiteral("imgRunnerUp%1").arg(position - 1), RUNNER_UP_PICTURE_SIZE);
    (*profile)->interactable = false;
    (*profile)->placeHolder = spriteGrayPlaceholder;
    *img = (*profile)->GetElement();
    (*img)->Place({0, 0.5}, {RUNNER_UP_PICTURE_LEFT, 0}, {RUNNER_UP_PICTURE_SIZE, RUNNER_UP_PICTURE_SIZE});
    (*img)->SetPivot({0.5, 0.5});
    (*img)->SetAnchoredPositionX(RUNNER_UP_PICTURE_LEFT + RUNNER_UP_PICTURE_SIZE / 2);
    (*img)->GetComponent<Image>()->SetSprite(spriteGrayPlaceholder);
    // The ring is looked up by name below the profile's element; if there is none, the card is
    // built without the coloured outline.
    if (Element* ring = (*img)->Find(u"imgRing")) ring->GetComponent<Image>()->SetOutline(RUNNER_UP_RING, placeColour);

    Element* badge = (*img)->AddChild(QStringLiteral("imgPlaceBadge"));
    // Anchored to the picture's lower right corner and moved 78 * 0.2 = 15.6 units inwards on both
    // axes. With the pivot at its centre the badge reaches 39 - 15.6 = 23.4 units past the
    // picture's edges.
    badge->Place({1, 0}, {-RUNNER_UP_BADGE_SIZE * 0.2, RUNNER_UP_BADGE_SIZE * 0.2},
                 {RUNNER_UP_BADGE_SIZE, RUNNER_UP_BADGE_SIZE});
    badge->SetPivot({0.5, 0.5});
    auto* badgeImage = badge->AddComponent<Image>();
    badgeImage->SetShape(ImageShape::Circle);
    badgeImage->SetColor(placeColour);
    badgeImage->SetOutline(6, design::inkOnDark);
    badgeImage->SetRaycastTarget(false);
    Element* number = UiKit::Label(badge, QStringLiteral("txtPlace"), QString::number(position), design::type::body,
                                   design::ink, FontRole::Display, true);
    // Fills the badge, so the number follows the badge's size.
    number->Stretch();

    // The texts take the card's width between the picture and the share.
    auto between = [](Element* e, double y, double height) {
        // The left margin is 298 and the right one 32 + 250 + 40 = 322, the last 40 being the gap
        // before the share.
        const double left = RUNNER_UP_QUESTION_LEFT, right = RUNNER_UP_PERCENT_RIGHT + RUNNER_UP_PERCENT_WIDTH + 40;
        e->SetAnchors({0, 0.5}, {1, 0.5});
        e->SetPivot({0.5, 0.5});
        // The anchors span the card, so the size is what is taken off its width. On a card 1000
        // wide that leaves 1000 - 620 = 380 units.
        e->SetSizeDelta({-(left + right), height});
        // Unequal margins move the centre by half their difference: (298 - 322) / 2 = -12. On a
        // card 1000 wide the text then runs from 298 to 678.
        e->SetAnchoredPosition({(left - right) / 2, y});
    };
    *name = UiKit::Label(card, QStringLiteral("txtNameRunnerUp%1").arg(position - 1), QString(), RUNNER_UP_NAME_SIZE,
                         design::ink, FontRole::Display, true);
    between(*name, RUNNER_UP_NAME_Y, RUNNER_UP_NAME_HEIGHT);
    TextOf(*name)->SetAlignment(TextAnchor::MiddleLeft);
    TextOf(*name)->SetWrap(false);
    TextOf(*name)->SetMinFontSize(design::type::caption);

    *question = UiKit::Label(card, QStringLiteral("txtQuestionRunnerUp%1").arg(position - 1), QString(),
                             design::type::caption * 1.1, design::inkMuted);
    between(*question, RUNNER_UP_QUESTION_Y, RUNNER_UP_QUESTION_HEIGHT);
    TextOf(*question)->SetAlignment(TextAnchor::MiddleLeft);
    TextOf(*question)->SetMinFontSize(design::type::caption * 0.8);

    *percentage = UiKit::Label(card, QStringLiteral("txtPercentageVotesRunnerUp%1").arg(position - 1), QString(),
                               RUNNER_UP_PERCENT_SIZE, design::primary, FontRole::Display, true);
    (*percentage)->Place({1, 0.5}, {-RUNNER_UP_PERCENT_RIGHT - RUNNER_UP_PERCENT_WIDTH / 2, 0},
                         {RUNNER_UP_PERCENT_WIDTH, RUNNER_UP_TEXT_HEIGHT});
    (*percentage)->SetPivot({0.5, 0.5});
    // The share stays on one line as well, so "100%" is not broken within its 250 units.
    TextOf(*percentage)->SetWrap(false);
    TextOf(*percentage)->SetMinFontSize(design::type::body);
    return card;
}

void CeremonyView::BuildTrumpets(Element* root) {
    // Both arrays follow the order of TRUMPET_SPOTS; a swap in one of them would give a trumpet
    // another one's rest position.
    Element** fields[] = {&rectTLT, &rectTLM, &rectTLB, &rectTRT, &rectTRM, &rectTRB};
    Vector2* rests[] = {&posOriTLT, &posOriTLM, &posOriTLB, &posOriTRT, &posOriTRM, &posOriTRB};
    for (int i = 0; i < 6; ++i) {
        const TrumpetSpot& spot = TRUMPET_SPOTS[i];
        // Down the column's sides: each stands as far in from its edge on every phone.
        const bool left = spot.rest.x < 0;
        // A left x of -530 becomes -530 + 578 = 48 from the left edge, and a right x of 530
        // becomes 530 - 578 = -48 from the right edge. The result is also what ResetTrumpets
        // returns to, so it has to be in the same edge-based coordinates.
        const Vector2 rest{spot.rest.x + (left ? TRUMPET_COLUMN_HALF : -TRUMPET_COLUMN_HALF), spot.rest.y};
        *fields[i] = AddSprite(root, QString::fromLatin1(spot.name), spot.sprite, rest, {TRUMPET_SIZE, TRUMPET_SIZE});
        (*fields[i])->SetAnchor({left ? 0.0 : 1.0, 0.5});
        (*fields[i])->SetRotationZ(spot.rotation);
        *rests[i] = rest;
    }
}

void CeremonyView::BuildButtons(Element* root) {
    rectRestart = UiKit::MakeButton(root, QStringLiteral("rectRestart"), QString());
    rectRestart->Place({0.5, 0.5}, {0, RESTART_Y}, {RESTART_WIDTH, design::buttonHeight});
    // The label is found by its name inside the button, and the translation is attached there
    // instead of setting a text here.
    LocalizedText::Attach(rectRestart->Find(u"txtLabel"), "BTN_PLAY_AGAIN", {}, _services.localization);

    // Unlike AddSprite this leaves the image's raycast setting alone, because the image is what
    // receives the button's taps.
    auto roundButton = [root](const QString& name, const char* sprite, double x) {
        Element* e = root->AddChild(name);
        e->Place({0.5, 0.5}, {x, RESTART_Y}, {SHARE_BUTTON_SIZE, SHARE_BUTTON_SIZE});
        auto* image = e->AddComponent<Image>();
        image->SetSprite(Sprite::Load(QString::fromLatin1(sprite)));
        image->SetPreserveAspect(true);
        UiKit::StyleButton(e->AddComponent<Button>());
        return e;
    };
    // The x positions are the same constants that the entry animation slides to, so the built
    // layout and the end of the animation agree.
    rectSnapchat = roundButton(QStringLiteral("rectSnapchat"), "ui/share-message", SNAPCHAT_X);
    rectInstagram = roundButton(QStringLiteral("rectInstagram"), "ui/share-photo", INSTAGRAM_X);
}

// ---------------------------------------------------------------------------------------------
// Life

void CeremonyView::OnEnable() {
    if (GameManager* game = _services.Game()) game->SetGameState(GameState::Finish);
    // Subscribed at each enable and cleared in OnDisable, so a view shown twice still answers a
    // tap once.
    _subscriptions += rectSnapchat->GetComponent<Button>()->OnClick.Subscribe([this] { OnSnapchatButtonClick(); });
    _subscriptions += rectInstagram->GetComponent<Button>()->OnClick.Subscribe([this] { OnInstagramButtonClick(); });
    _subscriptions += rectRestart->GetComponent<Button>()->OnClick.Subscribe([this] { OnRestartButtonClick(); });

    // These are the starting points of the star tweens and the places OnDisable restores. Because
    // it restores them, a second showing reads the tucked positions again and not the spread ones.
    posStarLeftOriginal = rectStarLeft->AnchoredPosition();
    posStarMiddleOriginal = rectStarMiddle->AnchoredPosition();
    posStarRightOriginal = rectStarRight->AnchoredPosition();
    // Clears the pictures of an earlier showing, so a place that cannot be filled now does not
    // keep an old face.
    for (Element* e : {imgWinnerPFP, imgRunnerUp1, imgRunnerUp2}) e->GetComponent<Image>()->SetSprite(spriteGrayPlaceholder);

    // The standings are read before the connection closes: closing clears the roster.
    const std::string language = PreferenceHelper::GetInstance().GetLanguage();
    // Without a data manager all three places are empty: the winner block still appears, but with
    // no name or question, and the mentions stay hidden.
    DataManager* data = _services.Data();
    _dataWinner = data ? data->GetCeremonyDataByPosition(1) : std::nullopt;
    _dataRunnerUp1 = data ? data->GetCeremonyDataByPosition(2) : std::nullopt;
    _dataRunnerUp2 = data ? data->GetCeremonyDataByPosition(3) : std::nullopt;
    // Filling the places also makes FindPlayer remember their players, which is what a later
    // showing falls back on.
    FillWinner(language);
    FillRunnerUp(_dataRunnerUp1, language, runnerUp1, txtNameRunnerUp1, txtQuestionRunnerUp1, txtPercentageVotesRunnerUp1);
    FillRunnerUp(_dataRunnerUp2, language, runnerUp2, txtNameRunnerUp2, txtQuestionRunnerUp2, txtPercentageVotesRunnerUp2);

    // Nothing below may look up the roster any more; the animation steps use just the copies held
    // in _dataRunnerUp1 and _dataRunnerUp2.
    _services.CloseConnection();

    ResetTrumpets();

    // All parts start hidden and the steps of PlayEntryAnimation switch them on in turn. The
    // winner block is the exception, as the first step slides it in right away.
    for (Element* e : {rectWinnerParent, rectHonorableMentionsTitle, rectRunnerUp1, rectRunnerUp2, rectSnapchat,
                       rectRestart, rectInstagram})
        e->SetActive(false);
    rectWinnerParent->SetActive(true);
    PlayEntryAnimation();
}

void CeremonyView::OnDisable() {
    // The steps of the running chain hold the old number, so they give up from here on, even if
    // the view is enabled again before one of them is called.
    ++_generation;
    _subscriptions.Clear();
    StopEntryAnimation();
    // Comes after the tweens are stopped, as a running one would move the star away again.
    rectStarLeft->SetAnchoredPosition(posStarLeftOriginal);
    rectStarMiddle->SetAnchoredPosition(posStarMiddleOriginal);
    rectStarRight->SetAnchoredPosition(posStarRightOriginal);
}

// ---------------------------------------------------------------------------------------------
// Filling the places

int CeremonyView::VotePercentage(const SocketModels::CeremonyDataObject& data) {
    // No votes at all counts as 0 percent, which also keeps the division below away from zero.
    if (data.totalVotes <= 0) return 0;
    // 3 votes of 8 give 37.5; turning that into a whole number is left to ToDisplayPercentage. The
    // casts matter, since dividing integers would give 0 for any share below the whole.
    const float share = static_cast<float>(data.userVotes) / static_cast<float>(data.totalVotes) * 100.0f;
    return DataManager::ToDisplayPercentage(share);
}

// Picks the question by falling back in steps: the player's language, then English, then the first
// entry with any text, and last a notice. With "es" asked and just a French text filled in, the
// French one is shown; with none, the result is "Question not available for language: es". A blank
// text counts as missing at each step.
std::string CeremonyView::QuestionText(const SocketModels::CeremonyDataObject& data, const std::string& language) {
    if (const std::string* text = data.que.Find(language); text && !Extensions::IsNullOrEmpty(*text)) return *text;
    if (const std::string* text = data.que.Find(FALLBACK_LANGUAGE); text && !Extensions::IsNullOrEmpty(*text))
        return *text;
    for (const auto& [code, text] : data.que)
        if (!Extensions::IsNullOrEmpty(text)) return text;
    return NO_QUESTION_PREFIX + language;
}

// Looks a player up in the live roster first and remembers the hit, replacing an older entry under
// the same id. The answer is null when the player is in neither place, so callers have to check
// it.
PlayerPtr CeremonyView::FindPlayer(const std::string& playerID) {
    DataManager* data = _services.Data();
    if (PlayerPtr player = data ? data->GetPlayerByID(playerID) : nullptr) {
        _knownPlayers[playerID] = player;
        return player;
    }
    // Shown again after the connection closed (which empties the roster): the names and
    // pictures of the first showing still stand.
    const auto known = _knownPlayers.find(playerID);
    return known != _knownPlayers.end() ? known->second : nullptr;
}

void CeremonyView::FillWinner(const std::string& language) {
    // Nothing is made up for real players: a place the standings or the roster cannot fill
    // stays empty.
    if (!_dataWinner) {
        // No entry means no user id to look up either, so the picture stays the placeholder that
        // OnEnable has just set.
        CustomLog::LogWarning(TAG, "The standings name no winner");
        SetText(txtWinnerName, "");
        SetText(txtWinnerQuestion, "");
        return;
    }
    if (const PlayerPtr player = FindPlayer(_dataWinner->userId)) {
        // No placeholder is passed because OnEnable has already put the grey one in, and it
        // remains if the download fails.
        Extensions::LoadAvatar(imgWinnerPFP->GetComponent<Image>(), player->playerProfileImageURL, player->playerID);
        SetText(txtWinnerName, player->playerName);
    } else {
        // A winner who already left the room: the place stays, without a name or picture.
        CustomLog::LogWarning(TAG, "The winner is not in the roster: " + _dataWinner->userId);
        SetText(txtWinnerName, "");
    }
    // The question comes from the standings and not from the player, so it is shown even when the
    // winner has left.
    SetText(txtWinnerQuestion, QuestionText(*_dataWinner, language));
}

// Fills one card from its entry. The texts are emptied when there is no entry, as the card may
// still hold those of an earlier showing; whether the card is visible is decided later, in the
// entry animation.
void CeremonyView::FillRunnerUp(const std::optional<SocketModels::CeremonyDataObject>& entry,
                                const std::string& language, OnlyPlayerProfile* profile, Element* name,
                                Element* question,
                                Element* percentage) {
    if (!entry) {
        // Fewer than three awards: the card is not shown at all.
        SetText(name, "");
        SetText(question, "");
        TextOf(percentage)->SetText(QString());
        PlaceRunnerUpQuestion(name, question);
        return;
    }
    if (const PlayerPtr player = FindPlayer(entry->userId)) {
        SetText(name, player->playerName);
        profile->SetPlayerDetails(player->playerName, player->playerID, player->playerProfileImageURL, nullptr);
    } else {
        // The card is still shown in this case: the question and the share come from the entry,
        // and just the name and picture are lacking.
        CustomLog::LogWarning(TAG, "An honourable mention is not in the roster: " + entry->userId);
        SetText(name, "");
    }
    SetText(question, QuestionText(*entry, language));
    TextOf(percentage)->SetText(PercentText(VotePercentage(*entry)));
    // Has to follow the name's SetText, since the position depends on the text the label holds by
    // then.
    PlaceRunnerUpQuestion(name, question);
}

void CeremonyView::PlaceRunnerUpQuestion(Element* name, Element* question) {
    // Without a name the question takes the middle of the card.
    const bool named = TextOf(name) && !TextOf(name)->GetText().trimmed().isEmpty();
    // A named card keeps the question at -34, below the name at 64; otherwise it moves to 0. Both
    // cases are set, so a card that had no name before gets its normal layout back.
    question->SetAnchoredPositionY(named ? RUNNER_UP_QUESTION_Y : 0);
}

// ---------------------------------------------------------------------------------------------
// Animation

std::vector<CeremonyView::Trumpet> CeremonyView::Trumpets() const {
    // The sway goes outwards: left trumpets by a negative x and right ones by a positive x. The
    // upper two of a side also rise, while the bottom one moves sideways alone.
    const double o = SWAY_OFFSET;
    return {{rectTLT, posOriTLT, {-o, o}}, {rectTLM, posOriTLM, {-o, o}}, {rectTLB, posOriTLB, {-o, 0}},
            {rectTRT, posOriTRT, {o, o}},  {rectTRM, posOriTRM, {o, o}},  {rectTRB, posOriTRB, {o, 0}}};
}

void CeremonyView::ResetTrumpets() {
    Engine* engine = GetEngine();
    for (const Trumpet& t : Trumpets()) {
        // The sway repeats without end, so it has to be killed before the position is set, or it
        // would carry the trumpet off again.
        if (engine) engine->TweenManager().Kill(t.rect);
        t.rect->SetAnchoredPosition(t.rest);
    }
}

// Plays the reveal in five steps: the winner block, the stars, the second place, the third place
// with the buttons, and the sway of the trumpets. The lambdas are written last step first because
// each one captures the step that follows it by value. Without an engine nothing is played and
// just the winner block is visible.
void CeremonyView::PlayEntryAnimation() {
    Engine* engine = GetEngine();
    if (!engine) return;
    Tweens* tw = &engine->TweenManager();
    const unsigned generation = _generation;
    // A step may be called after the view was hidden or shown anew, so it checks that its own
    // showing is still the current one and that the view is active.
    auto current = [this, generation] { return generation == _generation && GetElement()->ActiveInHierarchy(); };

    // Each step starts when the one before has arrived.
    auto trumpets = [this, current] {
        if (current()) StartRoutine(TrumpetSway());
    };
    auto lastRow = [this, tw, current, trumpets] {
        if (!current()) return;
        // The buttons appear in this step whether or not there is a third place, so the player can
        // go on in a small game too.
        for (Element* e : {rectRestart, rectSnapchat, rectInstagram}) e->SetActive(true);
        // The card stays hidden without a third entry; its tween is started all the same and then
        // moves something unseen.
        rectRunnerUp2->SetActive(_dataRunnerUp2.has_value());
        tw->AnchorPosY(rectRunnerUp2, RUNNER_UP_2_Y, 0.75)
            .From(Extensions::PositionOutBottom(rectRunnerUp2).y)
            .SetEase(Ease::OutElastic);
        tw->AnchorPosY(rectRestart, RESTART_Y, 0.75).From(Extensions::PositionOutBottom(rectRestart).y).SetEase(Ease::OutElastic);
        tw->AnchorPosX(rectSnapchat, SNAPCHAT_X, 0.75).From(Extensions::PositionOutLeft(rectSnapchat).x).SetEase(Ease::OutElastic);
        // The step's completion hangs on this tween, which lasts 0.5 seconds against 0.75 for the
        // other three. The trumpets' routine therefore starts about 0.25 seconds before those have
        // settled, and then waits SWAY_START_WAIT.
        tw->AnchorPosX(rectInstagram, INSTAGRAM_X, 0.5)
            .From(Extensions::PositionOutRight(rectInstagram).x)
            .SetEase(Ease::OutElastic)
            .OnComplete(trumpets);
    };
    auto runnerUp1 = [this, tw, current, lastRow] {
        if (!current()) return;
        // The tween below runs even for a hidden card, because its completion is what leads to the
        // last row with the buttons.
        rectRunnerUp1->SetActive(_dataRunnerUp1.has_value());
        tw->AnchorPosY(rectRunnerUp1, RUNNER_UP_1_Y, 0.5)
            .From(Extensions::PositionOutBottom(rectRunnerUp1).y)
            .SetEase(Ease::OutElastic)
            .OnComplete(lastRow);
    };
    auto stars = [this, tw, current, runnerUp1] {
        if (!current()) return;
        // One mention is enough for the title; with neither it stays hidden.
        rectHonorableMentionsTitle->SetActive(_dataRunnerUp1 || _dataRunnerUp2);
        tw->AnchorPos(rectStarLeft, STAR_LEFT_TO, 0.75).From(posStarLeftOriginal).SetEase(Ease::OutElastic, STAR_ELASTIC_AMPLITUDE);
        tw->AnchorPos(rectStarMiddle, STAR_MIDDLE_TO, 0.75)
            .From(posStarMiddleOriginal)
            .SetEase(Ease::OutElastic, STAR_ELASTIC_AMPLITUDE);
        // The three stars start together and last equally long, so a callback on one of them
        // stands for all three.
        tw->AnchorPos(rectStarRight, STAR_RIGHT_TO, 0.75)
            .From(posStarRightOriginal)
            .SetEase(Ease::OutElastic, STAR_ELASTIC_AMPLITUDE)
            .OnComplete(runnerUp1);
    };
    // The start value is the y that puts the block just below its parent, and the end value the
    // one BuildWinner placed it at.
    tw->AnchorPosY(rectWinnerParent, WINNER_Y, 0.5)
        .From(Extensions::PositionOutBottom(rectWinnerParent).y)
        .SetEase(Ease::OutElastic)
        .OnComplete(stars);
}

// Kills the tweens and leaves the elements where they are. For the block, the cards and the
// buttons that does no harm, as their next entry sets its own start and end; the stars' positions
// are read back by OnEnable, so OnDisable restores them.
void CeremonyView::StopEntryAnimation() {
    Engine* engine = GetEngine();
    if (!engine) return;
    Tweens& tw = engine->TweenManager();
    for (Element* e : {rectWinnerParent, rectStarLeft, rectStarMiddle, rectStarRight, rectRunnerUp1, rectRunnerUp2,
                       rectRestart, rectSnapchat, rectInstagram})
        tw.Kill(e);
}

Routine CeremonyView::TrumpetSway() {
    co_await WaitForSeconds(SWAY_START_WAIT);
    Engine* engine = GetEngine();
    if (!engine) co_return;
    Tweens& tw = engine->TweenManager();
    for (const Trumpet& t : Trumpets()) {
        // ResetTrumpets ran before the entry started, so this is the rest position and the offset
        // does not add up over several showings.
        const Vector2 from = t.rect->AnchoredPosition();
        // A random wait between SWAY_DELAY_MIN and SWAY_DELAY_MAX for each trumpet keeps the six
        // from moving in step.
        const double delay = SWAY_DELAY_MIN + tw.Random().generateDouble() * (SWAY_DELAY_MAX - SWAY_DELAY_MIN);
        // With -1 loops the tween goes out and back until ResetTrumpets kills it at the next
        // enable.
        tw.AnchorPos(t.rect, from + t.offset, SWAY_LEG_SECONDS).SetDelay(delay).SetLoops(-1, LoopType::Yoyo);
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CeremonyView::OnSnapchatButtonClick() { StartShare(ShareApp::Snapchat); }

void CeremonyView::OnInstagramButtonClick() { StartShare(ShareApp::Instagram); }

void CeremonyView::OnRestartButtonClick() {
    // The review is asked for first and its outcome is not waited for; the way back to player
    // entry does not depend on it.
    _services.RequestReview();
    if (INavigation* navigation = _services.Navigation()) navigation->ShowEnterPlayerView();
    else CustomLog::LogError(TAG, "No navigation to open player entry");
}

// Sharing has to wait for the end of a frame, which a click handler cannot do itself, hence the
// coroutine.
void CeremonyView::StartShare(ShareApp app) { StartRoutine(ShareRoutine(app)); }

// ---------------------------------------------------------------------------------------------
// Sharing

Routine CeremonyView::ShareRoutine(ShareApp app) {
    // The screenshot shows the finished frame.
    co_await EndOfFrame();
    DataManager* data = _services.Data();
    const std::optional<std::string> file = data ? data->SaveScreenshot() : std::nullopt;
    // Covers both a missing data manager and a screenshot that could not be saved; sharing ends
    // here without a message to the player.
    if (!file) {
        CustomLog::LogError(TAG, "No screenshot to share");
        co_return;
    }
    // Three ways on from here: an app without a target entry gets the general sheet, an installed
    // app is opened directly, and a missing one leads to a popup that offers the general sheet
    // instead.
    const std::optional<ShareTarget> target = ShareTargetOf(app);
    if (!target) {
        OpenShareSheet(*file, {});
        co_return;
    }
    platform::IShare* share = _services.Share();
    // Without a share service this is false as well, so the popup is shown and OpenShareSheet then
    // logs the absence.
    if (share && share->IsAppInstalled(target->packageId)) {
        OpenShareSheet(*file, target->packageId);
        co_return;
    }
    IPopups* popups = _services.Popups();
    if (!popups) {
        CustomLog::LogError(TAG, "No popup to offer the general share");
        co_return;
    }
    std::weak_ptr<void> alive = LifeToken();
    // The player may answer long after this coroutine has ended, so the file name is copied into
    // the callback, and the life token tells whether the view still exists.
    popups->ShowInfoPopup(target->missingAppText, SHARE_BUTTON_TEXT, [this, alive, file = *file] {
        if (alive.expired()) return;
        OpenShareSheet(file, {});
        // The popup service is asked for again instead of keeping the earlier pointer, which may
        // no longer hold by the time of the tap.
        if (IPopups* p = _services.Popups()) p->HideInfoPopup();
    });
}

// An empty targetPackage stands for the general sheet, where the player picks the app.
void CeremonyView::OpenShareSheet(const std::string& file, const std::string& targetPackage) {
    platform::IShare* share = _services.Share();
    if (!share) {
        CustomLog::LogError(TAG, "No share sheet");
        return;
    }
    platform::ShareRequest request;
    request.files = {file};
    request.text = _services.Translate("SHARE_MESSAGE");
    request.targetPackage = targetPackage;
    CustomLog::Log(TAG, targetPackage.empty() ? std::string("Sharing the screenshot") : "Sharing the screenshot to " + targetPackage);
    // The callback just logs and captures nothing of the view, so it needs no life token even if
    // the answer comes after the view is gone.
    share->Share(request, [](platform::ShareResult result) {
        CustomLog::Log(TAG, std::string("Share ended: ") + platform::ToString(result));
    });
}
