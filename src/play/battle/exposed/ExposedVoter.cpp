/*
 * Builds one player tile from engine elements and fills it with a player's data. Create makes the
 * element tree, hands the caption, picture and button to the new component, and leaves the tile
 * inactive until its owner shows it. SetPlayerDetails can then be called again for another player,
 * since it rewrites the same elements.
 */
#include "play/battle/exposed/ExposedVoter.h"

#include "device/Extensions.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/core/Element.h"
#include "engine/components/Text.h"
#include "engine/design/Theme.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"

using namespace engine;

ExposedVoter* ExposedVoter::Create(Element* parent, const QString& name, double size, double captionSize) {
    Element* tile = parent->AddChild(name);
    // Room for the name plus one unit of gap to the disc; without a caption it is 0 and the tile
    // is exactly the disc. The vote grid and the voters panel compute their cell height with this
    // same sum, so change them together.
    const double captionHeight = captionSize > 0 ? captionSize * design::type::lineHeight + design::unit : 0;
    tile->SetSize({size, size + captionHeight});

    // The button's picture is the white disc behind the player's picture: its ring. Fading a
    // tile dims both.
    Element* ring = tile->AddChild(QStringLiteral("btnVote"));
    ring->SetAnchors({0.5, 1}, {0.5, 1});
    ring->SetPivot({0.5, 1});
    ring->SetSizeDelta({size, size});
    auto* ringImage = ring->AddComponent<Image>();
    ringImage->SetShape(ImageShape::Circle);
    ringImage->SetColor(Qt::white);
    auto* button = ring->AddComponent<Button>();
    button->SetTargetGraphic(ringImage);
    button->SetPressedScale(design::pressedScale);

    Element* pictureElement = ring->AddChild(QStringLiteral("imgPlayerPfp"));
    pictureElement->Stretch();
    // Inset by the ring width on each side, so the white disc shows around the picture.
    pictureElement->SetSizeDelta({-2 * design::avatarRing, -2 * design::avatarRing});
    auto* picture = pictureElement->AddComponent<Image>();
    picture->SetSprite(Sprite::Load(QStringLiteral("ui/avatar-placeholder")));
    picture->SetShape(ImageShape::Circle);
    // The picture lies over the disc; as a raycast target it could take the presses meant for the
    // button.
    picture->SetRaycastTarget(false);

    // Placeholder pictures look alike: the name under each picture says who is who.
    Text* caption = nullptr;
    if (captionSize > 0) {
        Element* label = design::UiKit::Label(tile, QStringLiteral("txtPlayerName"), QString(), captionSize, design::ink,
                                              FontRole::Body, true);
        label->SetAnchors({0, 0}, {1, 0});
        label->SetPivot({0.5, 0});
        label->SetSizeDelta({2 * design::unit, captionHeight - design::unit});
        caption = label->GetComponent<Text>();
        caption->SetWrap(false);
        caption->SetMinFontSize(captionSize * 0.75);
        caption->SetRaycastTarget(false);
    }

    auto* voter = tile->AddComponent<ExposedVoter>();
    voter->txtPlayerName = caption;
    voter->imgPlayerPfp = picture;
    voter->_button = button;
    tile->SetActive(false);
    return voter;
}

void ExposedVoter::SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url) {
    playerName = name;
    playerID = id;
    // Null when the tile was built with a caption size of 0.
    if (txtPlayerName) txtPlayerName->SetText(QString::fromStdString(name));
    if (Extensions::IsNullOrEmpty(url)) return;
    playerURL = url;
    Extensions::LoadAvatar(imgPlayerPfp, url, id);
}
