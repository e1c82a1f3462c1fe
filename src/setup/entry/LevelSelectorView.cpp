/*
 * Offers the levels as a column of cards and passes the chosen one on. Build makes one card per
 * entry of LevelIDs and keeps its LevelData in levels; OnEnable slides those cards in and connects
 * their buttons, and OnDisable disconnects them. A click stores the level ID in GameManager and
 * then asks ViewManager for the theme choice, while Back returns to the player entry.
 */
#include "setup/entry/LevelSelectorView.h"

#include "app/core/CustomLog.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "setup/entry/SelectorKit.h"
#include "state/GameManager.h"

using namespace engine;

namespace {
constexpr double CARD_W = 1156, CARD_H = 420, CARD_GAP = 48;
constexpr double TITLE_Y = -200, TITLE_H = 200;
constexpr double COLUMN_TOP = 96;

QString Upper(const std::string& id) { return QString::fromStdString(id).toUpper(); }
} // namespace

// The order here is the order of the cards from top to bottom and of their slide-in. Each ID also
// forms the element name, the sprite path and the text keys, so a new entry needs a matching
// picture and texts.
const std::vector<std::string>& LevelSelectorView::LevelIDs() {
    static const std::vector<std::string> ids{"mild", "spicy", "wild"};
    return ids;
}

LevelSelectorView* LevelSelectorView::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("LevelSelectorView"));
    root->Stretch();
    // Hidden before the component is added, since OnEnable needs the cards and the back button
    // that Build creates.
    root->SetActive(false);
    auto* view = root->AddComponent<LevelSelectorView>();
    view->Build();
    return view;
}

void LevelSelectorView::Build() {
    Element* root = GetElement();
    design::UiKit::Background(root);
    Element* safe = design::UiKit::SafeFrame(root, QStringLiteral("rectSafe"), 0);
    rectBtnBack = selectorkit::MakeBackButton(safe);
    rectTitle = selectorkit::MakeTitle(safe, QStringLiteral("rectTitle"), "LEVEL_TITLE", TITLE_Y, TITLE_H);

    // The cards stand in a column just under the title.
    Element* column = safe->AddChild(QStringLiteral("rectLevels"));
    column->SetAnchors({0, 0}, {1, 1});
    // The column is 400 units shorter than the safe area, and moving its centre down by 200 takes
    // all of that off the top, leaving the bottom edge in place.
    column->SetSizeDelta({0, TITLE_Y - TITLE_H});
    column->SetAnchoredPosition({0, (TITLE_Y - TITLE_H) / 2});
    const int n = int(LevelIDs().size());
    for (int i = 0; i < n; ++i) {
        const std::string& id = LevelIDs()[i];
        Element* card = column->AddChild(QString::fromStdString("level_" + id));
        card->SetAnchor({0.5, 1});
        card->SetPivot({0.5, 1});
        card->SetSizeDelta({CARD_W, CARD_H});
        // Cards are placed by their top edge, 420 + 48 = 468 units apart, so the three tops are at
        // -96, -564 and -1032.
        card->SetAnchoredPosition({0, -COLUMN_TOP - i * (CARD_H + CARD_GAP)});
        auto* data = card->AddComponent<LevelData>();
        data->levelID = id;
        data->imgLevelBG = card->AddComponent<Image>();
        data->imgLevelBG->SetSprite(Sprite::Load(QString::fromStdString("content/level-" + id)));
        data->imgLevelBG->SetShadow(design::Shadow());
        // The button sits on the card itself, so the whole card can be clicked, and OnEnable looks
        // it up there.
        design::UiKit::StyleButton(card->AddComponent<Button>());

        // Name and line in the card's name area (x 72–640, vertically centred).
        Element* name = design::UiKit::Label(card, QStringLiteral("txtLevelName"), QString(), design::type::title,
                                             design::inkOnDark, FontRole::Display, true);
        name->SetAnchor({0, 0.5});
        // The name grows up from 10 units below the card's middle and the description hangs down
        // from 20 below it. Together they cover 120 to -150, with a gap of 10 between them.
        name->SetPivot({0, 0});
        name->SetSizeDelta({568, 130});
        name->SetAnchoredPosition({72, -10});
        name->GetComponent<Text>()->SetAlignment(TextAnchor::LowerLeft);
        name->GetComponent<Text>()->SetWrap(false);
        // The name stays on one line, so a long translation shrinks down to this size instead of
        // wrapping.
        name->GetComponent<Text>()->SetMinFontSize(design::type::button);
        // The ID "mild" gives the keys LEVEL_MILD and, for the description, LEVEL_MILD_DESC.
        LocalizedText::Attach(name, ("LEVEL_" + Upper(id)).toStdString());
        data->txtLevelName = name->GetComponent<Text>();

        Element* line = design::UiKit::Label(card, QStringLiteral("txtLevelDesc"), QString(), design::type::body,
                                             design::inkOnDark, FontRole::Body, true);
        line->SetAnchor({0, 0.5});
        line->SetPivot({0, 1});
        line->SetSizeDelta({568, 130});
        line->SetAnchoredPosition({72, -20});
        line->GetComponent<Text>()->SetAlignment(TextAnchor::UpperLeft);
        line->GetComponent<Text>()->SetMinFontSize(design::type::caption);
        LocalizedText::Attach(line, ("LEVEL_" + Upper(id) + "_DESC").toStdString());
        levels.push_back(data);
    }
}

void LevelSelectorView::OnEnable() {
    if (GameManager::Instance) GameManager::Instance->SetGameState(GameState::Menu);
    if (ViewManager::Instance) ViewManager::Instance->LanguageSelectorVisible(false, false);

    // Every card waits outside the left edge, then they slide in one after another.
    Tweens& tweens = GetEngine()->TweenManager();
    Sequence sequence = tweens.CreateSequence(GetElement());
    for (LevelData* level : levels) {
        Element* card = level->GetElement();
        // A slide left over from an earlier visit would keep moving the card, so it is stopped
        // before the card is placed again.
        tweens.Kill(card);
        const double from = Extensions::PositionOutLeft(card).x;
        // Appended tweens run one after another, so the third card starts only after two slides.
        // Without this line the later cards could be seen in place while they wait.
        card->SetAnchoredPositionX(from);
        sequence.Append(tweens.AnchorPosX(card, 0, CARD_SLIDE_SECONDS).From(from));
    }

    // The pointer is captured by value, so each handler keeps its own card. OnDisable clears these
    // subscriptions; otherwise every new visit would add another handler to the same button.
    for (LevelData* level : levels)
        _subscriptions += level->GetElement()->GetComponent<Button>()->OnClick.Subscribe(
            [this, level] { OnLevelButtonClick(*level); });
    _subscriptions += rectBtnBack->GetComponent<Button>()->OnClick.Subscribe([this] { OnBackButtonClicked(); });
}

void LevelSelectorView::OnDisable() { _subscriptions.Clear(); }

void LevelSelectorView::OnLevelButtonClick(const LevelData& levelData) {
    CustomLog::Log(TAG, "level " + levelData.levelID);
    // The level is stored before the next view is shown, so that it is already set when that view
    // opens.
    if (GameManager::Instance) GameManager::Instance->SetLevelID(levelData.levelID);
    if (ViewManager::Instance) ViewManager::Instance->ShowThemeSelectorView();
}

// Going back leaves the level ID in GameManager as it was.
void LevelSelectorView::OnBackButtonClicked() {
    if (ViewManager::Instance) ViewManager::Instance->ShowEnterPlayerView();
}
