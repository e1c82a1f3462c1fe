/*
 * Puts a tap handler on an avatar: Create sets up the picture with its placeholder,
 * SetPlayerDetails fills in the player and the callback, and a tap hands that callback the press
 * position.
 */
#include "setup/entry/widgets/OnlyPlayerProfile.h"

#include "device/Extensions.h"
#include "engine/components/Image.h"
#include "engine/design/UiKit.h"
#include "engine/input/PointerEventData.h"

using namespace engine;

OnlyPlayerProfile* OnlyPlayerProfile::Create(Element* parent, const QString& name, double size, bool own) {
    Element* root = design::UiKit::MakeAvatar(parent, name, size, own);
    auto* profile = root->AddComponent<OnlyPlayerProfile>();
    profile->placeHolder = Sprite::Load(QStringLiteral("ui/avatar-placeholder"));
    profile->imgPlayerPfp = root->GetComponent<Image>();
    profile->imgPlayerPfp->SetSprite(profile->placeHolder);
    // Taps have to hit the image for OnPointerClick to be reached.
    profile->imgPlayerPfp->SetRaycastTarget(true);
    return profile;
}

void OnlyPlayerProfile::SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url,
                                         ClickCallback onPointerClick) {
    playerName = name;
    playerID = id;
    // An empty url keeps the previous url and picture, while name, id and callback are replaced
    // regardless.
    if (!url.empty()) {
        playerURL = url;
        Extensions::LoadAvatar(imgPlayerPfp, url, id, &placeHolder);
    }
    _onPointerClick = std::move(onPointerClick);
}

void OnlyPlayerProfile::OnPointerClick(const PointerEventData& event) {
    // The same condition as TakesClicks, so a picture that declines clicks also ignores one
    // delivered directly.
    if (!interactable || !_onPointerClick) return;
    // Copy first: the callback may hand this picture new details (and a new callback).
    ClickCallback callback = _onPointerClick;
    callback(event.pressPosition);
}
