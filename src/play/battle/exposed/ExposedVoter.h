#pragma once

#include "engine/core/Behaviour.h"

#include <QString>
#include <string>

namespace engine {
class Button;
class Element;
class Image;
class Text;
} // namespace engine

// One player tile of the exposed screen: the player's round picture ("imgPlayerPfp") on a
// white disc that is the tile's button ("btnVote"). The vote grid and the voters panel use it.
class ExposedVoter final : public engine::Behaviour {
public:
    // Builds a hidden tile under `parent`: a picture of `size` × `size` and, with a caption
    // size, the player's name under it.
    static ExposedVoter* Create(engine::Element* parent, const QString& name, double size, double captionSize = 0);

    // Stores name and id; a non-blank address is stored and its picture loaded (no placeholder);
    // a blank one leaves the picture as it was.
    void SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url);
    const std::string& GetPlayerID() const { return playerID; }
    const std::string& GetPlayerName() const { return playerName; }
    const std::string& GetPlayerURL() const { return playerURL; }

    engine::Image* PlayerPicture() const { return imgPlayerPfp; }
    engine::Button* VoteButton() const { return _button; }

private:
    std::string playerName;
    std::string playerID;
    std::string playerURL;
    engine::Image* imgPlayerPfp = nullptr;
    engine::Text* txtPlayerName = nullptr;
    engine::Button* _button = nullptr;
};
