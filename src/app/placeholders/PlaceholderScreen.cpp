/*
 * Draws a simple card screen from a Look and, when shown, applies the game phase and the language
 * button request that the Look carries. CreateAs stores the Look before it calls Build, which
 * reads it. Each show runs OnEnable, which starts two arrival tweens, and OnDisable ends them.
 * This pairing matters because the next show takes the card's current position as its resting
 * place.
 */
#include "app/placeholders/PlaceholderScreen.h"

#include "app/navigation/ViewManager.h"
#include "engine/Engine.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"
#include "state/GameManager.h"

using namespace engine;
using design::UiKit;

namespace {
constexpr double LOGO_SIZE = 200;
constexpr double CARD_HEIGHT = 980;
constexpr double DISC_SIZE = 300;
constexpr double ICON_SIZE = 160;
} // namespace

PlaceholderScreen* PlaceholderScreen::Create(Element* canvas, const Look& look) {
    return CreateAs<PlaceholderScreen>(canvas, look);
}

// An override must call this before it uses _rectCard or _txtDetail, since both are created here.
void PlaceholderScreen::Build() {
    Element* root = GetElement();
    UiKit::Background(root);
    Element* frame = UiKit::SafeFrame(root, QStringLiteral("rectFrame"));

    Element* logo = frame->AddChild(QStringLiteral("imgLogo"));
    logo->Place({0.5, 1}, {0, 0}, {LOGO_SIZE, LOGO_SIZE});
    auto* logoImage = logo->AddComponent<Image>();
    logoImage->SetSprite(Sprite::Load(QStringLiteral("ui/logo")));
    logoImage->SetPreserveAspect(true);
    logoImage->SetRaycastTarget(false);

    Element* brand = UiKit::Title(frame, QStringLiteral("txtBrand"), QStringLiteral("Whovote"));
    // Directly below the logo: 200 for its height and a gap of 16 give y = -216.
    brand->Place({0.5, 1}, {0, -LOGO_SIZE - 16}, {900, design::type::title * 1.3});

    _rectCard = UiKit::MakeCard(frame, QStringLiteral("rectCard"));
    // Anchored to both sides at mid height: the width follows the frame, while the height stays
    // 980.
    _rectCard->SetAnchors({0, 0.5}, {1, 0.5});
    _rectCard->SetSizeDelta({0, CARD_HEIGHT});
    _rectCard->SetAnchoredPosition({0, -60});

    _imgIconDisc = _rectCard->AddChild(QStringLiteral("imgIconDisc"));
    _imgIconDisc->Place({0.5, 1}, {0, -96}, {DISC_SIZE, DISC_SIZE});
    auto* disc = _imgIconDisc->AddComponent<Image>();
    disc->SetShape(ImageShape::Circle);
    disc->SetColor(design::Bar(_look.colorIndex));
    disc->SetRaycastTarget(false);
    Element* icon = _imgIconDisc->AddChild(QStringLiteral("imgIcon"));
    icon->Place({0.5, 0.5}, {0, 0}, {ICON_SIZE, ICON_SIZE});
    auto* iconImage = icon->AddComponent<Image>();
    iconImage->SetSprite(Sprite::Load(QString::fromLatin1(_look.icon)));
    iconImage->SetPreserveAspect(true);
    iconImage->SetColor(design::inkOnDark);
    iconImage->SetRaycastTarget(false);

    Element* name = UiKit::Label(_rectCard, QStringLiteral("txtClassName"), _look.className, design::type::title * 0.8,
                                 design::ink, FontRole::Display, true);
    name->SetAnchors({0, 1}, {1, 1});
    name->SetPivot({0.5, 1});
    name->SetSizeDelta({-2 * design::margin, design::type::title * 1.2});
    // Measured down from the card's top: 96 above the disc, 300 for the disc and a gap of 56 give
    // -452. The role line goes lower by the name's height and 8 more.
    name->SetAnchoredPosition({0, -96 - DISC_SIZE - 56});
    // A long class name shrinks towards body size to stay on one line.
    name->GetComponent<Text>()->SetWrap(false);
    name->GetComponent<Text>()->SetMinFontSize(design::type::body);

    Element* role = UiKit::Label(_rectCard, QStringLiteral("txtRole"), _look.role, design::type::body, design::inkMuted);
    role->SetAnchors({0, 1}, {1, 1});
    role->SetPivot({0.5, 1});
    role->SetSizeDelta({-2 * design::margin, design::type::body * 1.4});
    role->SetAnchoredPosition({0, -96 - DISC_SIZE - 56 - design::type::title * 1.2 - 8});

    _txtDetail = UiKit::Label(_rectCard, QStringLiteral("txtDetail"), QString(), design::type::caption, design::inkMuted);
    _txtDetail->SetAnchors({0, 0}, {1, 0});
    _txtDetail->SetPivot({0.5, 0});
    _txtDetail->SetSizeDelta({-2 * design::margin, 110});
    _txtDetail->SetAnchoredPosition({0, 40});
    // Default text; a derived screen may replace it in OnEnable, as the PIN screen does.
    _txtDetail->GetComponent<Text>()->SetText(QStringLiteral("This screen is on its way"));
}

void PlaceholderScreen::OnEnable() {
    ++_enableCount;
    // With no phase in the Look, or no GameManager, the current phase stays.
    if (_look.gameState && GameManager::Instance) GameManager::Instance->SetGameState(*_look.gameState);
    if (ViewManager* views = ViewManager::Instance) {
        switch (_look.language) {
        case LanguageRequest::VisibleAnimated: views->LanguageSelectorVisible(true, true); break;
        case LanguageRequest::Visible: views->LanguageSelectorVisible(true, false); break;
        case LanguageRequest::Hidden: views->LanguageSelectorVisible(false, false); break;
        case LanguageRequest::Leave: break;
        }
    }
    // Arrival: the card rises with a soft overshoot, the icon pops.
    Tweens& tweens = GetEngine()->TweenManager();
    // Read before the tween moves the card: from the built y of -60 it starts at -460 and rises
    // back to -60.
    const double y = _rectCard->AnchoredPosition().y;
    tweens.AnchorPosY(_rectCard, y, design::motion::slide * 2).From(y - 400).SetEase(Ease::OutBack);
    tweens.Scale(_imgIconDisc, 1, design::motion::pop).From(Vector2{0.2, 0.2}).SetEase(Ease::OutBack).SetDelay(0.1);
}

void PlaceholderScreen::OnDisable() {
    if (Engine* engine = GetEngine()) {
        // A slide abandoned at, say, -200 would make -200 the resting place of the next show, so
        // the tweens are ended with the screen.
        engine->TweenManager().Kill(_rectCard, true);
        engine->TweenManager().Kill(_imgIconDisc, true);
    }
}
