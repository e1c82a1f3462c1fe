/*
 * Builds the no-internet popup once and then drives it from the frame loop. Create makes the root,
 * stores the services and calls Build; after that Update raises the popup and, once enough time
 * has passed since _shownAt, swaps the spinner for the leave button. What is on show is kept in
 * the active flags of the popup and the button, not in separate booleans. NextFrameIn repeats the
 * condition on which Update raises the popup, so the two must change together.
 */
#include "app/popups/NetworkChecker.h"

#include "app/core/AppConstants.h"
#include "app/core/CustomLog.h"
#include "app/popups/CommonView.h"
#include "engine/components/Button.h"
#include "engine/Engine.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "platform/ILocalization.h"
#include "platform/IReachability.h"
#include "state/GameManager.h"

#include <limits>

using namespace engine;
using design::UiKit;

NetworkChecker* NetworkChecker::Instance = nullptr;

namespace {
constexpr double DIM_ALPHA = 0.6;
constexpr double CARD_HEIGHT = 900;
constexpr double ICON_DISC = 260;
constexpr double ICON_SIZE = 150;
constexpr double SPINNER_SIZE = 96;
constexpr double PADDING = 64;
constexpr double LEAVE_ROOM = 140; // the card grows by this when it offers the way out

QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

NetworkChecker* NetworkChecker::Create(Element* canvas, const Services& services) {
    Element* root = canvas->AddChild(QStringLiteral("NetworkChecker"));
    root->Stretch();
    auto* checker = root->AddComponent<NetworkChecker>();
    checker->_services = services;
    checker->Build();
    return checker;
}

void NetworkChecker::Awake() { Instance = this; }

// Cleared only while it still points here, so a checker created later keeps its registration when
// an older one goes.
void NetworkChecker::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void NetworkChecker::Build() {
    // The popup is a child of the checker's own element. Hiding it deactivates only this child, so
    // the element that carries Update stays active and can raise it again.
    Element* popup = GetElement()->AddChild(QStringLiteral("intenetPopup"));
    popup->Stretch();
    Element* dim = popup->AddChild(QStringLiteral("imgDim"));
    dim->Stretch();
    dim->AddComponent<Image>()->SetColor(WithAlpha(design::ink, DIM_ALPHA));

    _rectCard = UiKit::MakeCard(popup, QStringLiteral("rectCard"), design::Popup());
    _rectCard->SetAnchors({0, 0.5}, {1, 0.5});
    _rectCard->SetSizeDelta({-2 * design::margin, CARD_HEIGHT});

    // The icon: a globe struck through, on a soft danger disc.
    Element* disc = _rectCard->AddChild(QStringLiteral("imgIconDisc"));
    disc->Place({0.5, 1}, {0, -PADDING}, {ICON_DISC, ICON_DISC});
    auto* discImage = disc->AddComponent<Image>();
    discImage->SetShape(ImageShape::Circle);
    discImage->SetColor(WithAlpha(design::danger, 0.14));
    Element* globe = disc->AddChild(QStringLiteral("imgIcon"));
    globe->Place({0.5, 0.5}, {0, 0}, {ICON_SIZE, ICON_SIZE});
    auto* globeImage = globe->AddComponent<Image>();
    globeImage->SetSprite(Sprite::Load(QStringLiteral("ui/icon-globe")));
    globeImage->SetColor(design::danger);
    Element* slash = disc->AddChild(QStringLiteral("imgSlash"));
    // The bar is 150 * 1.25 = 187.5 long, so it sticks out past the globe on both sides. Its
    // outline in the surface colour sets it off from the globe, which has the same danger colour.
    slash->Place({0.5, 0.5}, {0, 0}, {ICON_SIZE * 1.25, design::unit * 2.5});
    slash->SetRotationZ(-45);
    auto* slashImage = slash->AddComponent<Image>();
    slashImage->SetShape(ImageShape::Pill);
    slashImage->SetColor(design::danger);
    slashImage->SetOutline(design::unit * 0.75, design::surface);

    _txtTitle = UiKit::Label(_rectCard, QStringLiteral("txtTitle"), QString(), design::type::question, design::ink,
                             FontRole::Display, true);
    _txtTitle->SetAnchors({0, 1}, {1, 1});
    _txtTitle->SetPivot({0.5, 1});
    _txtTitle->SetSizeDelta({-2 * (PADDING + design::unit), 260});
    // Offsets run down from the card's top edge: 64 + 260 + 32 puts the title at 356, and its 260
    // of height plus a gap of 8 puts the waiting line at 624. Both hang from the top, so they keep
    // these distances when the card grows.
    _txtTitle->SetAnchoredPosition({0, -PADDING - ICON_DISC - 32});
    _txtTitle->GetComponent<Text>()->SetMinFontSize(design::type::caption);

    _txtWaiting = UiKit::Label(_rectCard, QStringLiteral("txtWaiting"), QString(), design::type::body, design::inkMuted);
    _txtWaiting->SetAnchors({0, 1}, {1, 1});
    _txtWaiting->SetPivot({0.5, 1});
    _txtWaiting->SetSizeDelta({-2 * (PADDING + design::unit), 130});
    _txtWaiting->SetAnchoredPosition({0, -PADDING - ICON_DISC - 32 - 260 - 8});
    _txtWaiting->GetComponent<Text>()->SetMinFontSize(design::type::caption);

    _imgSpinner = _rectCard->AddChild(QStringLiteral("imgSpinner"));
    // With the pivot moved to the centre, 64 + 96 / 2 = 112 is the height of the centre above the
    // card's bottom, which leaves the lower edge at PADDING.
    _imgSpinner->Place({0.5, 0}, {0, PADDING + SPINNER_SIZE / 2}, {SPINNER_SIZE, SPINNER_SIZE});
    _imgSpinner->SetPivot({0.5, 0.5}); // it turns about its centre
    auto* spinner = _imgSpinner->AddComponent<Image>();
    spinner->SetSprite(Sprite::Load(QStringLiteral("ui/loader-single")));
    spinner->SetPreserveAspect(true);
    spinner->SetColor(design::primary);

    _btnLeaveGame = UiKit::MakeButton(_rectCard, QStringLiteral("btnLeaveGame"), QString(),
                                      design::ButtonStyle{design::danger, design::inkOnDark});
    _btnLeaveGame->SetAnchors({0, 0}, {1, 0});
    _btnLeaveGame->SetPivot({0.5, 0});
    _btnLeaveGame->SetSizeDelta({-2 * PADDING, design::buttonHeight});
    // The button stands at the same bottom padding as the spinner, so only one of the two may be
    // active at a time.
    _btnLeaveGame->SetAnchoredPosition({0, PADDING});
    _btnLeaveGame->GetComponent<Button>()->OnClick.AddListener([this] { OnLeaveGameButtonClick(); });
    _btnLeaveGame->SetActive(false);

    // Update and NextFrameIn read this pointer without a null check, so Build has to run before
    // the first frame.
    intenetPopup = popup;
    popup->SetActive(false);
}

double NetworkChecker::NextFrameIn() const {
    // The injected manager wins; the global instance is looked up anew on each call, so it may
    // appear after Create.
    GameManager* game = _services.gameManager ? _services.gameManager : GameManager::Instance;
    const bool wanted = game && _services.reachability && game->GetGameState() == GameState::Game &&
                        !_services.reachability->IsInternetReachable() && !intenetPopup->ActiveSelf();
    // Zero asks for a frame at once, infinity for none. Once the popup is up the answer is
    // infinity again.
    return wanted ? 0.0 : std::numeric_limits<double>::infinity();
}

void NetworkChecker::Update() {
    GameManager* game = _services.gameManager ? _services.gameManager : GameManager::Instance;
    if (!game || !_services.reachability) return;
    if (game->GetGameState() == GameState::Game && !_services.reachability->IsInternetReachable() &&
        !intenetPopup->ActiveSelf())
        ShowNoInternetPopup();
    // This check looks only at the popup and the clock, so the offer also comes when the
    // connection has returned meanwhile but nothing has hidden the popup. The button's active flag
    // makes it happen once per showing, and ShowNoInternetPopup rearms it.
    if (intenetPopup->ActiveSelf() && !_btnLeaveGame->ActiveSelf() &&
        GetEngine()->Clock().UnscaledTime() - _shownAt >= AppConstants::SERVER_SEAT_GRACE_SECONDS)
        OfferLeave();
}

void NetworkChecker::OfferLeave() {
    CustomLog::Log(TAG, "Connection gone longer than the server keeps a seat: offering to leave");
    auto* label = _btnLeaveGame->Find(u"txtLabel");
    if (label)
        label->GetComponent<Text>()->SetText(
            QString::fromStdString(_services.localization ? _services.localization->Translate("LEAVE_GAME") : "LEAVE_GAME"));
    // The spinner gives up its place to the button, and the card grows from 900 to 1040 to make
    // room.
    _imgSpinner->SetActive(false);
    _rectCard->SetSizeDelta({_rectCard->SizeDelta().x, CARD_HEIGHT + LEAVE_ROOM});
    _btnLeaveGame->SetActive(true);
    // A popup that needs an answer is never under the loader.
    if (CommonView::Instance) CommonView::Instance->HideLoader();
}

void NetworkChecker::OnLeaveGameButtonClick() {
    GameManager* game = _services.gameManager ? _services.gameManager : GameManager::Instance;
    // Without a manager the click just hides the popup, and Update does not raise it again because
    // it needs a manager too.
    HideNoInternetPopup();
    if (game) game->LeaveAfterConnectionLost();
}

void NetworkChecker::ShowNoInternetPopup() {
    // A repeated call must not restart _shownAt, or the way out would keep moving further off.
    if (intenetPopup->ActiveSelf()) return;
    auto tr = [this](const char* key) {
        return QString::fromStdString(_services.localization ? _services.localization->Translate(key) : key);
    };
    // The texts are translated at each showing, so a language changed since the last one is picked
    // up. Without a localization service the key itself is shown.
    _txtTitle->GetComponent<Text>()->SetText(tr("NoInternet"));
    _txtWaiting->GetComponent<Text>()->SetText(tr("NO_INTERNET_WAITING"));
    intenetPopup->SetActive(true);
    _shownAt = GetEngine()->Clock().UnscaledTime();
    // Undoes what OfferLeave did in an earlier showing: button off, spinner on, card back from
    // 1040 to 900.
    _btnLeaveGame->SetActive(false);
    _imgSpinner->SetActive(true);
    _rectCard->SetSizeDelta({_rectCard->SizeDelta().x, CARD_HEIGHT});
    CustomLog::Log(TAG, "No internet popup shown");

    Tweens& tweens = GetEngine()->TweenManager();
    // Tweens left from an earlier showing are killed first, so that two of them never drive the
    // same scale or rotation.
    tweens.Kill(_rectCard);
    tweens.Scale(_rectCard, 1, design::motion::pop).From(Vector2{0.8, 0.8}).SetEase(Ease::OutBack);
    tweens.Kill(_imgSpinner);
    tweens.Rotate(_imgSpinner, -360, 1.0, RotateMode::Relative).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
}

void NetworkChecker::HideNoInternetPopup() {
    if (!intenetPopup->ActiveSelf()) return;
    Tweens& tweens = GetEngine()->TweenManager();
    // The pop has an end value to settle on and is killed with the extra true; the spinner's turn
    // loops without end and is simply stopped.
    tweens.Kill(_rectCard, true);
    tweens.Kill(_imgSpinner);
    intenetPopup->SetActive(false);
    CustomLog::Log(TAG, "No internet popup hidden");
}

// Before Build has run there is no popup, which counts as not visible.
bool NetworkChecker::IsNoInternetPopupVisible() const { return intenetPopup && intenetPopup->ActiveSelf(); }
