#include "play/battle/exposed/ExposedVoter.h"

#include "device/Extensions.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"
#include "engine/render/Sprite.h"

using namespace engine;

ExposedVoter* ExposedVoter::Create(Element* parent, const QString& name, double size) {
    Element* tile = parent->AddChild(name);
    tile->SetSize({size, size});

    // The button's picture is the white disc behind the player's picture: its ring. Fading a
    // tile dims both.
    Element* ring = tile->AddChild(QStringLiteral("btnVote"));
    ring->Stretch();
    auto* ringImage = ring->AddComponent<Image>();
    ringImage->SetShape(ImageShape::Circle);
    ringImage->SetColor(Qt::white);
    auto* button = ring->AddComponent<Button>();
    button->SetTargetGraphic(ringImage);
    button->SetPressedScale(design::pressedScale);

    Element* pictureElement = ring->AddChild(QStringLiteral("imgPlayerPfp"));
    pictureElement->Stretch();
    pictureElement->SetSizeDelta({-2 * design::avatarRing, -2 * design::avatarRing});
    auto* picture = pictureElement->AddComponent<Image>();
    picture->SetSprite(Sprite::Load(QStringLiteral("ui/avatar-placeholder")));
    picture->SetShape(ImageShape::Circle);
    picture->SetRaycastTarget(false);

    auto* voter = tile->AddComponent<ExposedVoter>();
    voter->imgPlayerPfp = picture;
    voter->_button = button;
    tile->SetActive(false);
    return voter;
}

void ExposedVoter::SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url) {
    playerName = name;
    playerID = id;
    if (Extensions::IsNullOrEmpty(url)) return;
    playerURL = url;
    Extensions::LoadAvatar(imgPlayerPfp, url, id);
}
