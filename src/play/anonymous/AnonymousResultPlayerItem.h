#pragma once

#include "engine/core/Component.h"

#include <QString>
#include <string>

namespace engine {
class Element;
class Image;
class Slider;
class Text;
} // namespace engine

// One row of the anonymous result: the player's picture, a bar and the share in percent.
class AnonymousResultPlayerItem final : public engine::Component {
public:
    // Builds a row (hidden) under `parent`; `barColor` fills its bar.
    static AnonymousResultPlayerItem* Create(engine::Element* parent, const QString& name, const QColor& barColor);

    // A blank address leaves the picture as it was.
    void SetPlayerData(const std::string& name, const std::string& id, const std::string& url);
    void SetPlayerVoteInformation(int voteGained, int maxVoteCasted);

    std::string playerName;
    std::string playerID;
    std::string playerURL;
    engine::Image* imgPlayerPfp = nullptr;
    engine::Slider* sliPlayerVote = nullptr;
    engine::Text* txtVotePercentage = nullptr;
    engine::Text* txtPlayerName = nullptr;

private:
    void Build(const QColor& barColor);
};
