/*
 * Builds a whole screen in code from the design kit and animates its arrival. Create makes the
 * root, has Build fill it and then activates it, which leads to OnEnable; that subscribes to the
 * buttons and starts the tweens, and OnDisable takes both down again. The two click handlers only
 * play a small animation on the avatar or the card. Positions are offsets from an anchor with y
 * pointing up, so distances down from a top edge are negative.
 */
#include "app/PlaceholderView.h"

#include "engine/Engine.h"
#include "engine/components/HorizontalLayout.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"

using namespace engine;
using design::UiKit;

namespace {

// The brand is the one thing on this screen bigger than a title.
constexpr double LOGO_SIZE = 300;
// Derived from the title size, so the wordmark follows the design system; the title's box and the
// subtitle's offset are computed from it in turn.
constexpr double WORDMARK_SIZE = design::type::title * 1.75;
// The badge, name and caption offsets are computed from this too, so a new size moves them along
// with the avatar.
constexpr double AVATAR_SIZE = 320;
constexpr double FRIEND_SIZE = 132;
// Must hold what hangs from the top and what stands at the bottom. The caption box ends 80 + 320 +
// 56 + 110 + 100 = 666 below the top edge, and the friends row starts at 900 - 72 - 132 = 696,
// which leaves 30 between them.
constexpr double CARD_HEIGHT = 900;

// One decorative piece; size is the side of a square box, inside which the sprite keeps its own
// proportions.
struct Confetti {
    const char* sprite;
    Vector2 anchor;   // fraction of the canvas
    Vector2 position; // from the anchor
    double size;
    double rotation;
};

// Anchors are fractions so that the pieces stay spread out on canvases of other shapes. The first
// one sits 8% across and 93% up, then 30 to the right and 40 down.
const Confetti CONFETTI[] = {
    {"ui/confetti-1", {0.08, 0.93}, {30, -40}, 110, 20},  {"ui/confetti-2", {0.92, 0.90}, {-40, 0}, 90, -35},
    {"ui/confetti-3", {0.86, 0.72}, {0, 0}, 70, 10},      {"ui/confetti-4", {0.12, 0.66}, {0, 0}, 80, 45},
    {"ui/confetti-5", {0.94, 0.40}, {-30, 0}, 100, -15},  {"ui/confetti-6", {0.05, 0.30}, {40, 0}, 90, 30},
    {"ui/confetti-1", {0.80, 0.22}, {0, 0}, 60, 70},      {"ui/confetti-3", {0.20, 0.19}, {0, 0}, 64, -50},
};

} // namespace

PlaceholderView* PlaceholderView::Create(Element* canvas) {
    Element* root = canvas->AddChild(QStringLiteral("PlaceholderView"));
    root->Stretch();
    // Built inactive, so OnEnable first runs with every part in place.
    root->SetActive(false);
    auto* view = root->AddComponent<PlaceholderView>();
    view->Build();
    root->SetActive(true);
    return view;
}

// Fills the element members that OnEnable and the click handlers use without checking them, so it
// has to run before the view is activated.
void PlaceholderView::Build() {
    Element* root = GetElement();
    UiKit::Background(root);

    for (const auto& c : CONFETTI) {
        Element* piece = root->AddChild(QStringLiteral("imgConfetti"));
        piece->Place(c.anchor, c.position, {c.size, c.size});
        piece->SetRotationZ(c.rotation);
        auto* img = piece->AddComponent<Image>();
        img->SetSprite(Sprite::Load(QString::fromLatin1(c.sprite)));
        img->SetPreserveAspect(true);
        img->SetAlpha(0.85);
        // Decoration must not catch input meant for the controls.
        img->SetRaycastTarget(false);
    }

    // The confetti hangs from the root and may reach the screen's edges; everything from here on
    // is placed inside the safe frame.
    Element* frame = UiKit::SafeFrame(root, QStringLiteral("rectFrame"));

    _rectLogo = frame->AddChild(QStringLiteral("rectLogo"));
    _rectLogo->Place({0.5, 1}, {0, -24}, {LOGO_SIZE, LOGO_SIZE});
    auto* logo = _rectLogo->AddComponent<Image>();
    logo->SetSprite(Sprite::Load(QStringLiteral("ui/logo")));
    logo->SetPreserveAspect(true);

    _rectTextTitle = UiKit::Title(frame, QStringLiteral("rectTextTitle"), QStringLiteral("Whovote"));
    _rectTextTitle->Place({0.5, 1}, {0, -LOGO_SIZE - 40}, {1000, WORDMARK_SIZE * 1.3});
    _rectTextTitle->GetComponent<Text>()->SetFontSize(WORDMARK_SIZE);

    _txtSubtitle = UiKit::Label(frame, QStringLiteral("txtSubtitle"),
                                QStringLiteral("Who in this room would… Vote, then find out 🎉"), design::type::body,
                                design::inkOnDark);
    _txtSubtitle->SetAnchors({0, 1}, {1, 1});
    _txtSubtitle->SetPivot({0.5, 1});
    // With anchors at both sides the width is relative to the frame: -80 leaves a margin of 40 on
    // the left and on the right.
    _txtSubtitle->SetSizeDelta({-80, 150});
    // Stacks the subtitle 10 under the title's box: the title starts LOGO_SIZE + 40 = 340 down and
    // is WORDMARK_SIZE * 1.3 high.
    _txtSubtitle->SetAnchoredPosition({0, -LOGO_SIZE - 40 - WORDMARK_SIZE * 1.3 - 10});

    // ---- Player card ---------------------------------------------------------------------------
    _rectCard = UiKit::MakeCard(frame, QStringLiteral("rectCard"));
    _rectCard->SetAnchors({0, 0.5}, {1, 0.5});
    _rectCard->SetSizeDelta({0, CARD_HEIGHT});
    _rectCard->SetAnchoredPosition({0, -100});

    _imgAvatar = UiKit::MakeAvatar(_rectCard, QStringLiteral("imgAvatar"), AVATAR_SIZE, true);
    _imgAvatar->SetAnchor({0.5, 1});
    // The pivot is the centre, so the pulse on a click grows evenly around it. The offset of -80 -
    // 160 = -240 therefore leaves 80 between the card's top and the avatar.
    _imgAvatar->SetPivot({0.5, 0.5});
    _imgAvatar->SetAnchoredPosition({0, -80 - AVATAR_SIZE / 2});

    _txtEmoji = UiKit::Label(_rectCard, QStringLiteral("txtEmoji"), QStringLiteral("😎"), 96, design::ink);
    // A badge on the avatar's lower right, at 45° on its ring.
    _txtEmoji->Place({0.5, 1}, {AVATAR_SIZE * 0.35, -80 - AVATAR_SIZE * 0.85 + 65}, {130, 130});

    Element* name = UiKit::Label(_rectCard, QStringLiteral("txtPlayerName"), QStringLiteral("Alex 🦄"), design::type::title * 0.75,
                                 design::ink, FontRole::Display, true);
    name->SetAnchors({0, 1}, {1, 1});
    name->SetPivot({0.5, 1});
    name->SetSizeDelta({-96, 100});
    name->SetAnchoredPosition({0, -80 - AVATAR_SIZE - 56});
    // The name stays on a single line, and the body size is the lower limit for its font.
    name->GetComponent<Text>()->SetWrap(false);
    name->GetComponent<Text>()->SetMinFontSize(design::type::body);

    Element* caption = UiKit::Label(_rectCard, QStringLiteral("txtCaption"),
                                    QStringLiteral("Your friends show up here when they join"), design::type::caption,
                                    design::inkMuted);
    caption->SetAnchors({0, 1}, {1, 1});
    caption->SetPivot({0.5, 1});
    caption->SetSizeDelta({-96, 100});
    caption->SetAnchoredPosition({0, -80 - AVATAR_SIZE - 56 - 110});

    Element* friends = _rectCard->AddChild(QStringLiteral("rectFriends"));
    // The width is four avatars and three gaps, 4 * 132 + 3 * 32 = 624. It has to change together
    // with the loop count and the spacing set below.
    friends->Place({0.5, 0}, {0, 72}, {4 * FRIEND_SIZE + 3 * 32, FRIEND_SIZE});
    auto* row = friends->AddComponent<HorizontalLayout>();
    row->SetSpacing(32);
    row->SetChildAlignment(TextAnchor::MiddleCenter);
    for (int i = 0; i < 4; ++i) {
        Element* f = UiKit::MakeAvatar(friends, QStringLiteral("imgFriend%1").arg(i), FRIEND_SIZE);
        // The first three discs take a lighter tint of bars 1 to 3; the last is a faint white,
        // like a free seat, though its ring below still gets the colour of bar 4.
        f->GetComponent<Image>()->SetColor(i == 3 ? QColor(255, 255, 255, 90) : design::Bar(i + 1).lighter(160));
        // The ring is found by name among the parts MakeAvatar built, and the result is used
        // unchecked, so that name must stay the same there.
        f->Find(QStringLiteral("imgRing"))->GetComponent<Image>()->SetOutline(design::avatarRing * 0.8, design::Bar(i + 1));
    }

    // ---- Actions ---------------------------------------------------------------------------------
    _btnCreate = UiKit::MakeButton(frame, QStringLiteral("btnCreate"), QStringLiteral("Create a room"));
    _btnCreate->SetAnchors({0, 0}, {1, 0});
    _btnCreate->SetPivot({0.5, 0});
    _btnCreate->SetAnchoredPosition({0, 0});

    _btnJoin = UiKit::MakeButton(frame, QStringLiteral("btnJoin"), QStringLiteral("Join with a PIN"),
                                 design::SecondaryButton());
    _btnJoin->SetAnchors({0, 0}, {1, 0});
    _btnJoin->SetPivot({0.5, 0});
    // One button height and a gap of 40 above the create button, which sits on the frame's bottom
    // edge.
    _btnJoin->SetAnchoredPosition({0, design::buttonHeight + 40});
}

// The slides end at the positions the elements have now, so the card and both buttons must be at
// their resting places when the view is enabled.
void PlaceholderView::OnEnable() {
    auto& tweens = GetEngine()->TweenManager();
    _subscriptions += _btnCreate->GetComponent<Button>()->OnClick.Subscribe([this] { OnCreateButtonClick(); });
    _subscriptions += _btnJoin->GetComponent<Button>()->OnClick.Subscribe([this] { OnJoinButtonClick(); });

    // Arrivals: the brand pops, the card rises, the actions slide up.
    _rectLogo->SetScale(0);
    tweens.Scale(_rectLogo, 1, design::motion::pop).SetEase(Ease::OutBack);
    // Set by hand because the tween waits 0.1 first; without it the title would show at full size
    // until then.
    _rectTextTitle->SetScale(0);
    tweens.Scale(_rectTextTitle, 1, design::motion::pop).SetEase(Ease::OutBack).SetDelay(0.1);
    // Read before From moves the card. On the first run it is -100, so the card rises from -1900
    // to -100.
    const double cardY = _rectCard->AnchoredPosition().y;
    tweens.AnchorPosY(_rectCard, cardY, 0.6).From(cardY - 1800).SetEase(Ease::OutElastic, 1, 0.6).SetDelay(0.15);
    tweens.AnchorPosY(_btnJoin, _btnJoin->AnchoredPosition().y, design::motion::slide * 2)
        .From(-600)
        .SetDelay(0.3);
    tweens.AnchorPosY(_btnCreate, _btnCreate->AnchoredPosition().y, design::motion::slide * 2)
        .From(-600)
        .SetDelay(0.35);
    // A little life while waiting.
    _txtEmoji->SetRotationZ(-8);
    // Swings between -8 and 8 without end, 0.9 for a swing, until OnDisable kills it.
    tweens.Rotate(_txtEmoji, 8, 0.9, RotateMode::FastBeyond360).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

void PlaceholderView::OnDisable() {
    // Without this, enabling the view again would subscribe the handlers a second time and one
    // click would run them twice.
    _subscriptions.Clear();
    if (Engine* e = GetEngine()) {
        // These are the elements OnEnable animates; one that gets a tween there belongs in this
        // list as well.
        for (Element* el : {_rectLogo, _rectTextTitle, _rectCard, _btnJoin, _btnCreate, _txtEmoji})
            if (el) e->TweenManager().Kill(el, true);
    }
}

void PlaceholderView::OnCreateButtonClick() {
    // A second click during the pulse starts over from scale 1 rather than from a half-grown
    // avatar. The two yoyo loops go to 1.12 and back, 0.15 each way.
    GetEngine()->TweenManager().Kill(_imgAvatar, true);
    _imgAvatar->SetScale(1);
    GetEngine()->TweenManager().Scale(_imgAvatar, 1.12, 0.15).SetLoops(2, LoopType::Yoyo);
}

void PlaceholderView::OnJoinButtonClick() {
    const Vector2 home = _rectCard->AnchoredPosition();
    // The callback holds its own copy of home, as the local is gone by the time the shake ends.
    GetEngine()->TweenManager().ShakeAnchorPos(_rectCard, 0.35, 30, 10, 90, false, true).OnComplete([this, home] {
        _rectCard->SetAnchoredPosition(home);
    });
}
