/*
 * Builds the game over screen once, hidden, and ties its effects to being shown. Create stores the
 * services before Build runs, because the labels take their localization from them. Enabling the
 * view finishes the game, closes the connection, subscribes the two buttons and starts the entry
 * tweens; disabling it drops the subscriptions and kills the tweens. Sharing runs as a routine,
 * since it has to wait for the end of the frame before it takes the screenshot.
 */
#include "end/ceremony/GameOverView.h"

#include "end/ceremony/EndColumn.h"
#include "app/core/CustomLog.h"
#include "app/language/LocalizedText.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "platform/IShare.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "state/ports/INavigation.h"

using namespace engine;
using design::UiKit;

namespace {

// The look: the trophy in a soft glow, the title and a line under it, then the two actions.
constexpr double TROPHY_WIDTH = 440;
constexpr double TROPHY_HEIGHT = 495;
constexpr double TROPHY_Y = 560;
constexpr double GLOW_SIZE = 900;
// Each y is a block's centre, counted upwards: the title spans 75 to 225 and the subtitle -90 to
// 70, which leaves 5 units between them.
constexpr double TITLE_Y = 150;
constexpr double TITLE_HEIGHT = 150;
constexpr double SUBTITLE_Y = -10;
constexpr double SUBTITLE_HEIGHT = 160;
// The two button centres lie 200 units apart, so a button height above that would make them
// overlap.
constexpr double TRY_AGAIN_Y = -760;
constexpr double SHARE_Y = -960;
constexpr double ICON_SIZE = 84;
constexpr double CONFETTI_SIZE = 76;

struct ConfettiSpot {
    const char* sprite;
    Vector2 at;
    double rotation;
};
const ConfettiSpot CONFETTI[] = {
    {"ui/confetti-1", {-420, 820}, -24}, {"ui/confetti-2", {400, 860}, 0},  {"ui/confetti-3", {-470, 420}, 18},
    {"ui/confetti-4", {470, 380}, -12},  {"ui/confetti-5", {-300, 1000}, 8}, {"ui/confetti-6", {290, 1040}, 30},
};

// Replaces the colour's own alpha instead of scaling it; the colour comes in as a copy, so the
// shared design colour keeps its value.
QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

Element* AddSprite(Element* parent, const QString& name, const char* sprite, Vector2 at, Vector2 size) {
    Element* e = parent->AddChild(name);
    e->Place({0.5, 0.5}, at, size);
    auto* image = e->AddComponent<Image>();
    image->SetSprite(Sprite::Load(QString::fromLatin1(sprite)));
    image->SetPreserveAspect(true);
    // Decoration must not catch taps.
    image->SetRaycastTarget(false);
    return e;
}

// A button label with an icon before it.
void AddIcon(Element* button, const char* sprite, const QColor& tint) {
    Element* icon = button->AddChild(QStringLiteral("imgIcon"));
    // Anchored to the middle of the button's left edge, so the icon keeps its distance from that
    // edge however wide the column makes the button.
    icon->Place({0, 0.5}, {72, 0}, {ICON_SIZE, ICON_SIZE});
    auto* image = icon->AddComponent<Image>();
    image->SetSprite(Sprite::Load(QString::fromLatin1(sprite)));
    image->SetColor(tint);
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
}

} // namespace

GameOverView* GameOverView::Create(Element* canvas, EndServices services) {
    Element* root = canvas->AddChild(QStringLiteral("GameOverView"));
    root->Stretch();
    // Switched off before the component is added: the engine enables components only under an
    // active element, so OnEnable cannot run before Build has made the buttons it subscribes to.
    root->SetActive(false);
    auto* view = root->AddComponent<GameOverView>();
    view->_services = std::move(services);
    view->Build();
    return view;
}

void GameOverView::Build() {
    UiKit::Background(GetElement());
    Element* root = EndColumn::Create(GetElement());

    Element* glow = root->AddChild(QStringLiteral("imgGlow"));
    glow->Place({0.5, 0.5}, {0, TROPHY_Y}, {GLOW_SIZE, GLOW_SIZE});
    auto* glowImage = glow->AddComponent<Image>();
    glowImage->SetShape(ImageShape::Circle);
    glowImage->SetColor(WithAlpha(design::accent, 0.10));
    glowImage->SetRaycastTarget(false);

    int i = 0;
    for (const ConfettiSpot& spot : CONFETTI) {
        // The counter is raised before it is used, so the pieces are named imgConfetti1 to
        // imgConfetti6.
        Element* piece = AddSprite(root, QStringLiteral("imgConfetti%1").arg(++i), spot.sprite, spot.at,
                                   {CONFETTI_SIZE, CONFETTI_SIZE});
        piece->SetRotationZ(spot.rotation);
    }
    rectTrophy = AddSprite(root, QStringLiteral("rectTrophy"), "ui/trophy", {0, TROPHY_Y}, {TROPHY_WIDTH, TROPHY_HEIGHT});

    txtTitle = UiKit::Title(root, QStringLiteral("txtTitle"), QString());
    EndColumn::SpanWidth(txtTitle, TITLE_Y, TITLE_HEIGHT);
    txtTitle->GetComponent<Text>()->SetFontSize(design::type::title * 1.2);
    txtTitle->GetComponent<Text>()->SetMinFontSize(design::type::title * 0.7);
    // Kept on one line, with the font size allowed to go from 1.2 down to 0.7 times the title size
    // for longer translations.
    txtTitle->GetComponent<Text>()->SetWrap(false);
    LocalizedText::Attach(txtTitle, "GAME_OVER_TITLE", {}, _services.localization);

    txtSubTitle = UiKit::Label(root, QStringLiteral("txtSubTitle"), QString(), design::type::body,
                               WithAlpha(design::inkOnDark, 0.85));
    EndColumn::SpanWidth(txtSubTitle, SUBTITLE_Y, SUBTITLE_HEIGHT, 40);
    txtSubTitle->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    LocalizedText::Attach(txtSubTitle, "GAME_OVER_SUBTITLE", {}, _services.localization);

    btnTryAgain = UiKit::MakeButton(root, QStringLiteral("btnTryAgain"), QString());
    EndColumn::SpanWidth(btnTryAgain, TRY_AGAIN_Y, design::buttonHeight);
    AddIcon(btnTryAgain, "ui/icon-retry", design::inkOnDark);
    // The button is made with an empty label; its text comes from the term attached to the
    // txtLabel child.
    LocalizedText::Attach(btnTryAgain->Find(u"txtLabel"), "BTN_TRY_AGAIN", {}, _services.localization);

    btnShare = UiKit::MakeButton(root, QStringLiteral("btnShare"), QString(), design::SecondaryButton());
    EndColumn::SpanWidth(btnShare, SHARE_Y, design::buttonHeight);
    AddIcon(btnShare, "ui/icon-share", design::ink);
    LocalizedText::Attach(btnShare->Find(u"txtLabel"), "BTN_SHARE", {}, _services.localization);
}

void GameOverView::OnEnable() {
    // The state is set before the connection closes, so whatever reacts to the close finds the
    // game already finished.
    if (GameManager* game = _services.Game()) game->SetGameState(GameState::Finish);
    _services.CloseConnection();
    // Held only while the view is shown. Without the Clear in OnDisable, a second showing would
    // make one click act twice.
    _subscriptions += btnTryAgain->GetComponent<Button>()->OnClick.Subscribe([this] { OnTryAgainButtonClick(); });
    _subscriptions += btnShare->GetComponent<Button>()->OnClick.Subscribe([this] { OnShareButtonClick(); });
    PlayEntryAnimation();
}

void GameOverView::OnDisable() {
    _subscriptions.Clear();
    StopEntryAnimation();
}

void GameOverView::PlayEntryAnimation() {
    Engine* engine = GetEngine();
    if (!engine) return;
    Tweens& tw = engine->TweenManager();
    // A replay must not leave two tweens pulling at the same value.
    StopEntryAnimation();
    tw.Scale(rectTrophy, 1.0, design::motion::pop).From(Vector2(0.3, 0.3)).SetEase(Ease::OutBack);
    // The delay equals the length of the pop, so the rock between -4 and 4 takes over as the pop
    // ends, and it then repeats without end.
    tw.Rotate(rectTrophy, 4, 1.6).From(-4.0).SetDelay(design::motion::pop).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    tw.Fade(txtTitle->GetComponent<Text>(), 1.0, design::motion::slide).From(0.0).SetDelay(0.1);
    // Rises 60 units, from y 90 to its resting place at 150.
    tw.AnchorPosY(txtTitle, TITLE_Y, design::motion::slide).From(TITLE_Y - 60).SetDelay(0.1);
    // Ends at 0.85 and not at 1, because that is the alpha Build gave this label.
    tw.Fade(txtSubTitle->GetComponent<Text>(), 0.85, design::motion::fade).From(0.0).SetDelay(0.2);
    tw.Scale(btnTryAgain, 1.0, design::motion::pop).From(Vector2(0.6, 0.6)).SetEase(Ease::OutBack).SetDelay(0.25);
    tw.Scale(btnShare, 1.0, design::motion::pop).From(Vector2(0.6, 0.6)).SetEase(Ease::OutBack).SetDelay(0.32);
}

void GameOverView::StopEntryAnimation() {
    Engine* engine = GetEngine();
    if (!engine) return;
    Tweens& tw = engine->TweenManager();
    // Hiding does not stop tweens; the trophy's endless rock must not run on behind other screens.
    for (Element* e : {rectTrophy, txtTitle, btnTryAgain, btnShare}) tw.Kill(e);
    // The fades were started on the Text components, so killing the tweens of their elements does
    // not reach them.
    tw.Kill(txtTitle->GetComponent<Text>());
    tw.Kill(txtSubTitle->GetComponent<Text>());
    // A killed rock can stop at any angle in its swing. Only the angle is put back here; the entry
    // tweens name their own start values when they are played again.
    rectTrophy->SetRotationZ(0);
}

void GameOverView::OnTryAgainButtonClick() {
    if (INavigation* navigation = _services.Navigation()) navigation->ShowEnterPlayerView();
    else CustomLog::LogError(TAG, "No navigation to open player entry");
}

void GameOverView::OnShareButtonClick() { StartRoutine(ShareRoutine()); }

Routine GameOverView::ShareRoutine() {
    // The screenshot shows the finished frame.
    co_await EndOfFrame();
    DataManager* data = _services.Data();
    // A missing data manager and a failed save both come out as no file, so the one check below
    // covers both.
    const std::optional<std::string> file = data ? data->SaveScreenshot() : std::nullopt;
    if (!file) {
        CustomLog::LogError(TAG, "No screenshot to share");
        co_return;
    }
    platform::IShare* share = _services.Share();
    if (!share) {
        CustomLog::LogError(TAG, "No share sheet");
        co_return;
    }
    platform::ShareRequest request;
    request.files = {*file};
    request.text = _services.Translate("SHARE_MESSAGE");
    request.url = _services.ShareLink();
    CustomLog::Log(TAG, "Sharing the screenshot");
    // The callback captures nothing of the view, so it does not matter whether the view still
    // exists when the share ends.
    share->Share(request, [](platform::ShareResult result) {
        CustomLog::Log(TAG, std::string("Share ended: ") + platform::ToString(result));
    });
}
