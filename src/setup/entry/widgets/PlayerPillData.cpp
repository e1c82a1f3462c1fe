/*
 * Builds a pill from a background sprite, an avatar and a name, all under one inner element.
 * SetPlayerDetails fills it and can be called again for another player; Animate shifts only the
 * inner element, so a layout that positions the root is not disturbed by the slide.
 */
#include "setup/entry/widgets/PlayerPillData.h"

#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "engine/design/UiKit.h"

using namespace engine;

namespace {
// Geometry of ui/player-pill.svg: the avatar slot is centred at 90,88 (152 wide), the name
// goes in x 200–860. Positions are from the pill's centre, y up.
constexpr double AVATAR_SIZE = 152;
// From the sprite's left edge to its centre: 90 - 450 = -360.
constexpr double AVATAR_X = 90 - PlayerPillData::WIDTH / 2;
// The sprite counts y downwards, positions count it upwards: 94 - 88 = 6, slightly above the
// middle.
constexpr double AVATAR_Y = PlayerPillData::HEIGHT / 2 - 88;
constexpr double NAME_LEFT = 200, NAME_RIGHT = 860;
} // namespace

// The root stays active while it is built; this class has no OnEnable that could run too early.
PlayerPillData* PlayerPillData::Create(Element* parent, const QString& name) {
    Element* root = parent->AddChild(name);
    root->SetSizeDelta({WIDTH, HEIGHT});
    auto* pill = root->AddComponent<PlayerPillData>();
    pill->Build();
    return pill;
}

void PlayerPillData::Build() {
    Element* root = GetElement();
    placeHolder = Sprite::Load(QStringLiteral("ui/avatar-placeholder"));

    rectTransformChild = root->AddChild(QStringLiteral("rectTransformChild"));
    rectTransformChild->Stretch();
    auto* bg = rectTransformChild->AddComponent<Image>();
    bg->SetSprite(Sprite::Load(QStringLiteral("ui/player-pill")));
    bg->SetRaycastTarget(false);

    Element* avatar = design::UiKit::MakeAvatar(rectTransformChild, QStringLiteral("imgPlayerPfp"), AVATAR_SIZE);
    avatar->SetAnchoredPosition({AVATAR_X, AVATAR_Y});
    imgPlayerPfp = avatar->GetComponent<Image>();
    imgPlayerPfp->SetSprite(placeHolder);
    imgPlayerPfp->SetRaycastTarget(false);

    Element* txt = design::UiKit::Label(rectTransformChild, QStringLiteral("txtPlayerName"), QString(),
                                        design::type::body, design::ink, FontRole::Body, true);
    txt->SetAnchors({0, 0}, {0, 1});
    txt->SetPivot({0, 0.5});
    // Anchored to the left edge, so x is the sprite's own 200, and 660 wide. It shares the
    // avatar's y to keep name and picture on one line.
    txt->SetAnchoredPosition({NAME_LEFT, AVATAR_Y});
    txt->SetSizeDelta({NAME_RIGHT - NAME_LEFT, -2 * design::unit * 3});
    txtPlayerName = txt->GetComponent<Text>();
    txtPlayerName->SetAlignment(TextAnchor::MiddleLeft);
    txtPlayerName->SetWrap(false);
    txtPlayerName->SetMinFontSize(design::type::caption);
}

void PlayerPillData::SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url) {
    playerName = name;
    playerID = id;
    if (txtPlayerName) {
        txtPlayerName->SetText(QString::fromStdString(name));
        // Runs after SetText, because the fit is measured on the text the label holds.
        FitName(txtPlayerName);
    }
    if (!url.empty()) {
        playerURL = url;
        Extensions::LoadAvatar(imgPlayerPfp, url, id, &placeHolder);
    }
}

// Wrapping is switched off first, as an earlier, longer name may have left it on; only then does
// IsTruncated tell whether the new name fits on one line.
void PlayerPillData::FitName(Text* text) {
    if (!text) return;
    text->SetMinFontSize(design::type::caption);
    text->SetWrap(false);
    if (text->IsTruncated()) text->SetWrap(true);
}

void PlayerPillData::Animate(bool isFromLeft) {
    Engine* engine = GetEngine();
    if (!engine || !rectTransformChild) return;
    // The screen's width in canvas units (the canvas scales by height on other screens).
    const double width = engine->CanvasSize().x;
    // A full canvas width to either side: on a canvas 1440 wide the inner part starts at x -1440
    // from the left or 1440 from the right and ends at 0.
    const double from = isFromLeft ? -width : width;
    engine->TweenManager()
        .AnchorPosX(rectTransformChild, 0, ANIMATE_SECONDS)
        .From(from)
        .SetEase(Ease::OutElastic, 1, 1);
}
