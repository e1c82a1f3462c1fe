/*
 * Shows the themes as a scrolling column of cards and turns a tap on one into a request for a
 * room. Create builds the whole tree once, hidden; each time the view is enabled it sets the menu
 * state, scrolls to the top, lays out and animates the cards and subscribes the buttons, and
 * disabling it drops those subscriptions. A tapped card's id goes to GameManager and the own
 * player becomes host in DataManager before the request is sent, since its payload is read back
 * from that state. Back leads to the level choice.
 */
#include "setup/entry/ThemeSelectorView.h"

#include "app/core/CustomLog.h"
#include "app/core/PreferenceHelper.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "app/popups/CommonView.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/RectMask.h"
#include "engine/components/ScrollRect.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "net/protocol/SocketPayloads.h"
#include "setup/entry/SelectorKit.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <cmath>

using namespace engine;

namespace {
constexpr double CARD_W = 1156, CARD_IMAGE_H = 300;
constexpr double TITLE_Y = -200, TITLE_H = 200;
} // namespace

// Each id also names its card's assets: "friends" loads content/theme-friends-bg and
// content/theme-friends and shows the term THEME_FRIENDS. A new id needs all three. The list is
// built on the first call and lives on, so the reference stays valid.
const std::vector<std::string>& ThemeSelectorView::ThemeIDs() {
    static const std::vector<std::string> ids{"friends", "family", "party", "office", "secrets", "love"};
    return ids;
}

// The root is switched off before the component is added, so OnEnable cannot run until Build has
// set the scroll view, title and buttons it uses. The caller gets a hidden view and activates it.
ThemeSelectorView* ThemeSelectorView::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("ThemeSelectorView"));
    root->Stretch();
    root->SetActive(false);
    auto* view = root->AddComponent<ThemeSelectorView>();
    view->Build();
    return view;
}

void ThemeSelectorView::Build() {
    Element* root = GetElement();
    design::UiKit::Background(root);
    Element* safe = design::UiKit::SafeFrame(root, QStringLiteral("rectSafe"), 0);

    // The scroll view fills the safe area; the title scrolls with the cards.
    Element* viewport = safe->AddChild(QStringLiteral("scrollRect"));
    viewport->Stretch();
    viewport->AddComponent<Image>()->SetColor(QColor(0, 0, 0, 0));
    viewport->AddComponent<RectMask>();
    Element* content = viewport->AddChild(QStringLiteral("rectContent"));
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5, 1});
    // The height is provisional; LayoutAndAnimate sets the real one from the number of cards.
    content->SetSizeDelta({0, 2000});
    scrollRect = viewport->AddComponent<ScrollRect>();
    scrollRect->SetContent(content);
    scrollRect->SetViewport(viewport);
    scrollRect->SetVertical(true);
    scrollRect->SetHorizontal(false);

    rectThemeTitle = selectorkit::MakeTitle(content, QStringLiteral("rectThemeTitle"), "THEME_TITLE", TITLE_Y, TITLE_H);

    for (const std::string& id : ThemeIDs()) {
        Element* card = content->AddChild(QString::fromStdString("theme_" + id));
        card->SetAnchor({0.5, 1});
        card->SetPivot({0.5, 1});
        card->SetSizeDelta({CARD_W, CARD_HEIGHT});
        // A fully transparent image over the whole slot gives the button its touch area, so a
        // press in the gap beside the picture counts too. With slots of 340 and pictures of 300,
        // neighbouring pictures lie 40 apart.
        auto* hit = card->AddComponent<Image>();
        hit->SetColor(QColor(0, 0, 0, 0));
        design::UiKit::StyleButton(card->AddComponent<Button>());
        auto* data = card->AddComponent<ThemeData>();
        data->themeID = id;

        Element* bg = card->AddChild(QStringLiteral("imgThemeBG"));
        bg->SetSizeDelta({CARD_W, CARD_IMAGE_H});
        data->imgThemeBG = bg->AddComponent<Image>();
        data->imgThemeBG->SetSprite(Sprite::Load(QString::fromStdString("content/theme-" + id + "-bg")));
        data->imgThemeBG->SetShadow(design::Shadow());
        data->imgThemeBG->SetRaycastTarget(false);

        Element* pfp = bg->AddChild(QStringLiteral("imgThemePFP"));
        pfp->SetAnchor({0, 0.5});
        pfp->SetPivot({0, 0.5});
        pfp->SetSizeDelta({228, 228});
        pfp->SetAnchoredPosition({36, 0});
        data->imgThemePFP = pfp->AddComponent<Image>();
        data->imgThemePFP->SetSprite(Sprite::Load(QString::fromStdString("content/theme-" + id)));
        data->imgThemePFP->SetRaycastTarget(false);

        Element* name = design::UiKit::Label(bg, QStringLiteral("txtThemeName"), QString(), design::type::title * 0.8,
                                             design::inkOnDark, FontRole::Display, true);
        name->SetAnchor({0, 0.5});
        name->SetPivot({0, 0.5});
        // The round picture ends at 36 + 228 = 264; the name starts at 300 and runs to 760. It
        // stays on one line and shrinks towards the body size when it is too long.
        name->SetSizeDelta({460, 240});
        name->SetAnchoredPosition({300, 0});
        name->GetComponent<Text>()->SetAlignment(TextAnchor::MiddleLeft);
        name->GetComponent<Text>()->SetMinFontSize(design::type::body);
        name->GetComponent<Text>()->SetWrap(false);
        LocalizedText::Attach(name, "THEME_" + QString::fromStdString(id).toUpper().toStdString());
        data->txtThemeName = name->GetComponent<Text>();

        rectThemes.push_back(card);
        themes.push_back(data);
    }
    // Over the list, so it stays put while the cards scroll.
    rectBtnBack = selectorkit::MakeBackButton(safe);
}

void ThemeSelectorView::OnEnable() {
    if (GameManager::Instance) GameManager::Instance->SetGameState(GameState::Menu);
    if (ViewManager::Instance) ViewManager::Instance->LanguageSelectorVisible(false, false);
    ScrollToTop();
    LayoutAndAnimate();

    // Subscribed on each opening and cleared in OnDisable; without that pairing a second opening
    // would answer one tap twice and ask for two rooms.
    for (ThemeData* theme : themes)
        _subscriptions += theme->GetElement()->GetComponent<Button>()->OnClick.Subscribe(
            [this, theme] { OnThemeButtonClick(*theme); });
    _subscriptions += rectBtnBack->GetComponent<Button>()->OnClick.Subscribe([this] { OnBackButtonClicked(); });
}

void ThemeSelectorView::OnDisable() { _subscriptions.Clear(); }

void ThemeSelectorView::ScrollToTop() {
    scrollRect->SetVerticalNormalizedPosition(1);
    // A column shorter than the view has no scroll range; its top still belongs under the
    // view's top edge, not its bottom at the view's bottom.
    Element* content = scrollRect->Content();
    Element* viewport = scrollRect->Viewport();
    // The content is anchored and pivoted at its top, so y 0 puts its top edge on the viewport's.
    if (content && viewport && content->Height() <= viewport->Height()) content->SetAnchoredPositionY(0);
}

// With the title at -200 and 200 high, the first card's top is at -400. Six cards of 340 give a
// content height of 400 + 2040 + 100 = 2540, and the last card starts at -400 - 5 * 340 = -2100,
// which leaves 100 free below it. Without cards nothing is touched and the answer is 0.
double ThemeSelectorView::LayoutAndAnimate() {
    if (rectThemes.empty()) return 0;
    const double top = rectThemeTitle->AnchoredPosition().y - rectThemeTitle->Height();
    const double h = rectThemes.front()->Height();
    const int n = int(rectThemes.size());
    const double contentHeight = std::abs(top) + h * n + CONTENT_EXTRA;
    Element* content = scrollRect->Content();
    content->SetHeight(contentHeight);
    // Again after the new height, because both the scroll range and the short-column case depend
    // on it.
    ScrollToTop();

    Tweens& tweens = GetEngine()->TweenManager();
    Sequence sequence = tweens.CreateSequence(GetElement());
    // Below the content's lower end: -500 - 2540 = -3040 for six cards.
    const double from = -CARDS_START - contentHeight;
    for (int i = 0; i < n; ++i) {
        Element* card = rectThemes[i];
        // A rise still running from an earlier call would pull the same y against the new one.
        tweens.Kill(card);
        // The sequence plays the cards one after another, so a later card waits for its turn;
        // parked here it waits out of sight instead of in its old place. Six cards take 6 * 0.35 =
        // 2.1 seconds.
        card->SetAnchoredPositionY(from);
        sequence.Append(tweens.AnchorPosY(card, top - i * h, CARD_RISE_SECONDS).From(from));
    }
    return contentHeight;
}

void ThemeSelectorView::OnThemeButtonClick(const ThemeData& themeData) {
    GameManager* game = GameManager::Instance;
    DataManager* data = DataManager::Instance;
    if (!game || !data) {
        CustomLog::LogWarning(TAG, "no game state to create a room with");
        return;
    }
    // Must come before the payload is built below, which takes the theme from GetThemeID.
    game->SetThemeID(themeData.themeID);
    data->SetHostID(data->GetCurrentPlayerID());

    std::string name, profile;
    if (auto own = data->GetPlayerByID(data->GetCurrentPlayerID())) {
        name = own->playerName;
        profile = own->playerProfileImageURL;
    } else {
        // The entry screen adds the player before this screen can open; be safe all the same.
        CustomLog::LogWarning(TAG, "own player not in the roster; sending the stored name");
        name = PreferenceHelper::GetInstance().GetPlayerName();
        profile = PreferenceHelper::GetInstance().GetPlayerPFPURL();
    }
    // The socket connection hides it when the room code or an error arrives; a request refused
    // for want of network hides it at once.
    if (CommonView::Instance) CommonView::Instance->ShowLoader();
    game->EmitSocketEvent(EmitType::createBattle,
                          SocketPayloads::CreateBattle(name, profile, PreferenceHelper::GetInstance().GetLanguage(),
                                                       game->GetLevelID(), game->GetThemeID()));
}

void ThemeSelectorView::OnBackButtonClicked() {
    if (ViewManager::Instance) ViewManager::Instance->ShowLevelSelectorView();
}
