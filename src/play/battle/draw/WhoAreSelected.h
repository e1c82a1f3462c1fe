#pragma once

#include "engine/core/Behaviour.h"

#include <QString>
#include <string>

namespace engine {
class Element;
class Image;
class Text;
} // namespace engine

// One tile of the pair-draw grid: a player's picture and name, with a lock that closes over
// every player who was not drawn.
class WhoAreSelected final : public engine::Behaviour {
public:
    static constexpr double LOCK_DURATION = 1.5;
    static constexpr int NAME_LINES = 2;

    // The tile's height for a picture of `size`: the picture and the name's lines.
    static double TileHeight(double size);

    // Builds a hidden tile (picture of `size`, name under it) under `parent`.
    static WhoAreSelected* Create(engine::Element* parent, const QString& name, double size);

    // Stores name and id; a non-blank address is stored and its picture loaded (no
    // placeholder); a blank one leaves the picture as it was.
    void SetPlayerDetails(const std::string& name, const std::string& id, const std::string& url);
    const std::string& GetPlayerID() const { return playerID; }
    // The lock grows in from nothing (out-elastic); RemoveLock takes it away at once.
    void LockPlayer();
    void RemoveLock();

    engine::Element* Lock() const { return rectLock; }
    engine::Text* NameText() const { return txtPlayerName; }
    engine::Image* PlayerPicture() const { return imgPlayerPfp; }

private:
    engine::Image* placeHolder = nullptr;
    engine::Image* imgPlayerPfp = nullptr;
    engine::Element* rectLock = nullptr;
    engine::Text* txtPlayerName = nullptr;
    std::string playerName;
    std::string playerID;
    std::string playerURL;
};
