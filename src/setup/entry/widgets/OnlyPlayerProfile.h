#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Vector2.h"
#include "engine/input/PointerHandlers.h"
#include "engine/render/Sprite.h"

#include <QString>
#include <functional>
#include <string>

namespace engine {
class Element;
class Image;
} // namespace engine

// A player's round picture that reports where it was tapped. The exposed, battle and ceremony
// screens lay these out in a CustomGridLayout; the battle screen votes with the tap point.
class OnlyPlayerProfile : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    using ClickCallback = std::function<void(engine::Vector2)>;

    // Builds a picture of `size` under `parent` (active), its root named `name`. The behaviour
    // sits on the picture itself, so a tap on it reaches OnPointerClick.
    static OnlyPlayerProfile* Create(engine::Element* parent, const QString& name = QStringLiteral("OnlyPlayerProfile"),
                                     double size = 240, bool own = false);

    // Stores name and id; a non-empty url is stored and its avatar loaded; the callback (or
    // none) replaces the previous one.
    void SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url,
                          ClickCallback onPointerClick = nullptr);

    // Calls the stored callback with the world position of the press, when interactable.
    void OnPointerClick(const engine::PointerEventData& event) override;
    bool TakesClicks() const override { return interactable && _onPointerClick != nullptr; }

    std::string playerName;
    std::string playerID;
    std::string playerURL;
    engine::Sprite placeHolder;
    engine::Image* imgPlayerPfp = nullptr;
    bool interactable = true;

private:
    ClickCallback _onPointerClick;
};
