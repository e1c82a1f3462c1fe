/*
 * Builds and fills a single result row: a picture at the left, a name above a bar, and a
 * percentage at the right. Create makes the row hidden and lays it out once; after that the
 * setters only change its contents, so a row can be used for another player. The slider and the
 * percentage label are public because AnonymousResult also resets and animates them directly.
 */
#include "play/anonymous/AnonymousResultPlayerItem.h"

#include "device/Extensions.h"
#include "engine/components/Image.h"
#include "engine/components/Slider.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"
#include "play/anonymous/AnonymousLook.h"

using namespace engine;

namespace {
// The picture ends at 150 and the bar starts at 200, which leaves 50 between them.
constexpr double AVATAR_SIZE = 150;
constexpr double BAR_LEFT = 200;   // from the row's left edge
constexpr double BAR_RIGHT = 230;  // room kept on the right for "100%"
constexpr double BAR_HEIGHT = 96;
constexpr double VALUE_WIDTH = 200;
// Offsets from the row's middle, up being positive. The bar covers -72 to 24 and the name 24 to
// 80, so they touch without overlapping and both fit in the row's 86 above and below the middle.
constexpr double BAR_Y = -24;
constexpr double NAME_Y = 52;
constexpr double NAME_HEIGHT = 56;
} // namespace

AnonymousResultPlayerItem* AnonymousResultPlayerItem::Create(Element* parent, const QString& name,
                                                             const QColor& barColor) {
    Element* root = parent->AddChild(name);
    // Stays hidden until AnonymousResult switches on the rows it needs.
    root->SetActive(false);
    auto* item = root->AddComponent<AnonymousResultPlayerItem>();
    item->Build(barColor);
    return item;
}

void AnonymousResultPlayerItem::Build(const QColor& barColor) {
    Element* root = GetElement();
    Element* avatar = design::UiKit::MakeAvatar(root, QStringLiteral("imgPlayerPfp"), AVATAR_SIZE);
    avatar->SetAnchors({0, 0.5}, {0, 0.5});
    avatar->SetPivot({0, 0.5});
    avatar->SetAnchoredPosition({0, 0});
    imgPlayerPfp = avatar->GetComponent<Image>();
    imgPlayerPfp->SetSprite(Sprite::Load(QStringLiteral("ui/avatar-placeholder")));
    // Raycasts are off on the parts of this row so that a drag starting on them reaches the panel
    // behind, which does take raycasts and lets the list scroll.
    imgPlayerPfp->SetRaycastTarget(false);

    Element* bar = root->AddChild(QStringLiteral("sliPlayerVote"));
    bar->SetAnchors({0, 0.5}, {1, 0.5});
    bar->SetPivot({0, 0.5});
    // The bar stretches with the row, and the negative width takes off the room at both sides: 200
    // + 230 = 430 less than the row.
    bar->SetSizeDelta({-(BAR_LEFT + BAR_RIGHT), BAR_HEIGHT});
    bar->SetAnchoredPosition({BAR_LEFT, BAR_Y});
    auto* track = bar->AddComponent<Image>();
    track->SetShape(ImageShape::Pill);
    track->SetColor(design::veil);
    track->SetRaycastTarget(false);
    Element* fill = bar->AddChild(QStringLiteral("imgFill"));
    auto* fillImage = fill->AddComponent<Image>();
    fillImage->SetShape(ImageShape::Pill);
    fillImage->SetColor(barColor);
    fillImage->SetRaycastTarget(false);
    sliPlayerVote = bar->AddComponent<Slider>();
    // The slider serves as a gauge: code sets its value, the player cannot drag it.
    sliPlayerVote->SetInteractable(false);
    sliPlayerVote->SetFillRect(fill);

    Element* value = design::UiKit::Label(root, QStringLiteral("txtVotePercentage"), QStringLiteral("0%"),
                                          design::type::body, design::inkOnDark, FontRole::Display, true);
    value->SetAnchors({1, 0.5}, {1, 0.5});
    value->SetPivot({0.5, 0.5});
    value->SetSizeDelta({VALUE_WIDTH, BAR_HEIGHT});
    // The pivot is the label's centre, so its 200 units reach from 160 inside the row's right edge
    // to 40 beyond it. The bar ends 230 inside, which keeps them 70 apart.
    // AnonymousResult::VALUE_X holds the same -60 and is written again on each reset, so change
    // both together.
    value->SetAnchoredPosition({-60, BAR_Y});
    txtVotePercentage = value->GetComponent<Text>();
    txtVotePercentage->SetWrap(false);
    txtVotePercentage->SetRaycastTarget(false);

    // Whose row it is, over the bar: the pictures alone do not tell players apart.
    Element* name = design::UiKit::Label(root, QStringLiteral("txtPlayerName"), QString(), design::type::caption,
                                         design::inkOnDark, FontRole::Body, true);
    name->SetAnchors({0, 0.5}, {1, 0.5});
    name->SetPivot({0, 0.5});
    name->SetSizeDelta({-(BAR_LEFT + BAR_RIGHT), NAME_HEIGHT});
    name->SetAnchoredPosition({BAR_LEFT + 16, NAME_Y});
    txtPlayerName = name->GetComponent<Text>();
    txtPlayerName->SetAlignment(TextAnchor::MiddleLeft);
    txtPlayerName->SetWrap(false);
    txtPlayerName->SetRaycastTarget(false);
}

// Name and id are stored before the address is looked at, so they change even when it is blank;
// playerURL then keeps its earlier value along with the picture.
void AnonymousResultPlayerItem::SetPlayerData(const std::string& name, const std::string& id, const std::string& url) {
    playerName = name;
    playerID = id;
    txtPlayerName->SetText(QString::fromStdString(name));
    if (Extensions::IsNullOrEmpty(url)) return;
    playerURL = url;
    Extensions::LoadAvatar(imgPlayerPfp, url, id, nullptr);
}

void AnonymousResultPlayerItem::SetPlayerVoteInformation(int voteGained, int maxVoteCasted) {
    // Without votes there is nothing to divide by. The bar then rests at 0.3 of a maximum of 1,
    // the same 30 % as AnonymousResult::STUB.
    if (maxVoteCasted == 0) {
        sliPlayerVote->SetMaxValue(1);
        sliPlayerVote->SetValue(0.3);
        return;
    }
    sliPlayerVote->SetMaxValue(maxVoteCasted);
    sliPlayerVote->SetValue(float(voteGained) / float(maxVoteCasted) * 100.0f);
}
