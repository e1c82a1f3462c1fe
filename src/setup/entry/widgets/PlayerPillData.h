#pragma once

#include "engine/core/Behaviour.h"
#include "engine/render/Sprite.h"

#include <QString>
#include <string>

namespace engine {
class Element;
class Image;
class Text;
} // namespace engine

// One player of the room as a pill: picture on the left, name on the right. The lobby, the PIN
// screen and the anonymous question list their players with it. The pill's root keeps its place
// in whatever lays it out; only `rectTransformChild` slides in.
//
//   auto* pill = PlayerPillData::Create(list, "pill_" + id);
//   pill->SetPlayerDetails(name, id, url);
//   pill->Animate(index % 2 == 0);
class PlayerPillData : public engine::Behaviour {
public:
    // The pill sprite's natural size (ui/player-pill.svg); scale the root uniformly to resize.
    static constexpr double WIDTH = 900;
    static constexpr double HEIGHT = 188;
    static constexpr double ANIMATE_SECONDS = 0.5;

    // Builds a pill under `parent` (active), its root named `name`.
    static PlayerPillData* Create(engine::Element* parent, const QString& name = QStringLiteral("PlayerPillData"));

    // Stores name and id and shows the name. A non-empty url is stored and its avatar loaded
    // (placeholder first); an empty one leaves the picture as it was.
    void SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url);
    // Fits a name into its text box: one line, shrinking down to the caption size; a name still
    // too long goes on two lines (shrinking again if it must) before anything is cut.
    static void FitName(engine::Text* text);
    // Slides the inner part in from one side of the screen to x 0, out-elastic.
    void Animate(bool isFromLeft);

    std::string playerName;
    std::string playerID;
    std::string playerURL;
    engine::Sprite placeHolder;
    engine::Image* imgPlayerPfp = nullptr;
    engine::Text* txtPlayerName = nullptr;
    engine::Element* rectTransformChild = nullptr;

private:
    void Build();
};
