/*
 * Builds one player tile, with the picture at the top, the name at the bottom and a lock over the
 * picture, and animates that lock. Create wires the parts and leaves the tile hidden; the owner
 * then fills it through SetPlayerDetails and drives the lock by scale alone, zero meaning open.
 */
#include "play/battle/draw/WhoAreSelected.h"

#include "device/Extensions.h"
#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"
#include "engine/design/UiKit.h"
#include "engine/render/Sprite.h"

using namespace engine;

namespace {
constexpr double LOCK_FRACTION = 0.5; // of the picture's edge
}

double WhoAreSelected::TileHeight(double size) {
    // Static, so that a grid can size its cells before a tile exists; Create uses the same sum,
    // which keeps cell and tile equal.
    return size + NAME_LINES * design::type::caption * design::type::lineHeight + design::unit;
}

WhoAreSelected* WhoAreSelected::Create(Element* parent, const QString& name, double size) {
    Element* tile = parent->AddChild(name);
    const double captionHeight = TileHeight(size) - size;
    tile->SetSize({size, TileHeight(size)});

    Element* picture = design::UiKit::MakeAvatar(tile, QStringLiteral("imgPlayerPfp"), size);
    picture->SetAnchors({0.5, 1}, {0.5, 1});
    picture->SetPivot({0.5, 1});
    picture->SetAnchoredPosition({0, 0});
    auto* image = picture->GetComponent<Image>();
    image->SetSprite(Sprite::Load(QStringLiteral("ui/avatar-placeholder")));
    image->SetRaycastTarget(false);

    Element* label = design::UiKit::Label(tile, QStringLiteral("txtPlayerName"), QString(), design::type::caption,
                                          design::ink, FontRole::Body, true);
    label->SetAnchors({0, 0}, {1, 0});
    label->SetPivot({0.5, 0});
    // Stretched between the tile's sides, the label is one unit wider on each side. Its height
    // gives up the unit that TileHeight added, which becomes the gap under the picture.
    label->SetSizeDelta({2 * design::unit, captionHeight - design::unit});
    // Two-word names break between the words, so a first name is never cut.
    auto* caption = label->GetComponent<Text>();
    caption->SetWrap(true);
    caption->SetAlignment(TextAnchor::UpperCenter);
    caption->SetMinFontSize(design::type::caption * 0.75);

    // As a child of the picture, the lock stays centred on it; a 200 picture gets a 100 lock.
    Element* lock = picture->AddChild(QStringLiteral("rectLock"));
    lock->SetSize({size * LOCK_FRACTION, size * LOCK_FRACTION});
    auto* lockImage = lock->AddComponent<Image>();
    lockImage->SetSprite(Sprite::Load(QStringLiteral("ui/lock-badge")));
    lockImage->SetRaycastTarget(false);
    lock->SetScale(0.0);

    auto* who = tile->AddComponent<WhoAreSelected>();
    who->placeHolder = image;
    who->imgPlayerPfp = image;
    who->rectLock = lock;
    who->txtPlayerName = caption;
    tile->SetActive(false);
    return who;
}

void WhoAreSelected::SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url) {
    playerName = name;
    playerID = id;
    txtPlayerName->SetText(QString::fromStdString(name));
    if (Extensions::IsNullOrEmpty(url)) return;
    playerURL = url;
    Extensions::LoadAvatar(imgPlayerPfp, url, id);
}

void WhoAreSelected::LockPlayer() {
    GetEngine()->TweenManager().Scale(rectLock, 1.0, LOCK_DURATION).From(0.0).SetEase(Ease::OutElastic);
}

void WhoAreSelected::RemoveLock() {
    // The tween goes first, since one still running would write its own scale over the zero.
    GetEngine()->TweenManager().Kill(rectLock);
    rectLock->SetScale(0.0);
}
