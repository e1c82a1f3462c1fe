#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/SubscriptionList.h"

#include <string>
#include <vector>

namespace engine {
class Element;
class Image;
class Text;
} // namespace engine

// One level card: the server's level id and the card's parts.
class LevelData : public engine::Component {
public:
    std::string levelID;
    engine::Text* txtLevelName = nullptr;
    engine::Image* imgLevelBG = nullptr;
};

// The host's first choice: one card per level, sliding in from the left one after another.
// A card opens the theme choice; back returns to the player entry.
class LevelSelectorView : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[LevelSelectorView] ";
    static constexpr double CARD_SLIDE_SECONDS = 0.35;
    // The levels the reference server knows, in screen order (server/content/catalog.json).
    static const std::vector<std::string>& LevelIDs();

    static LevelSelectorView* Create(engine::Element* canvas);

    void OnLevelButtonClick(const LevelData& levelData);
    void OnBackButtonClicked();

    std::vector<LevelData*> levels;
    engine::Element* rectTitle = nullptr;
    engine::Element* rectBtnBack = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    engine::SubscriptionList _subscriptions;
};
