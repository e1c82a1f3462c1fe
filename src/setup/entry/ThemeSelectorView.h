#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/SubscriptionList.h"

#include <string>
#include <vector>

namespace engine {
class Element;
class Image;
class ScrollRect;
class Text;
} // namespace engine

// One theme card: the server's theme id and the card's parts.
class ThemeData : public engine::Component {
public:
    std::string themeID;
    engine::Text* txtThemeName = nullptr;
    engine::Image* imgThemeBG = nullptr;
    engine::Image* imgThemePFP = nullptr;
};

// The host's second choice: a scrolling column of theme cards that rise one after another
// under the title. A card makes this device the host and asks the server for a room.
class ThemeSelectorView : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[ThemeSelectorView] ";
    static constexpr double CARD_RISE_SECONDS = 0.35;
    static constexpr double CARD_HEIGHT = 340; // the card's slot; its picture leaves a gap
    static constexpr double CONTENT_EXTRA = 100;
    static constexpr double CARDS_START = 500;
    // The themes the reference server knows, in screen order (server/content/catalog.json).
    static const std::vector<std::string>& ThemeIDs();

    static ThemeSelectorView* Create(engine::Element* canvas);

    void OnThemeButtonClick(const ThemeData& themeData);
    void OnBackButtonClicked();

    // Lays the cards out under the title, sizes the content and plays the rise (also what
    // OnEnable runs); answers the content height.
    double LayoutAndAnimate();
    // Vertical normalised position 1: the title and the first cards in view.
    void ScrollToTop();

    std::vector<engine::Element*> rectThemes;
    std::vector<ThemeData*> themes;
    engine::ScrollRect* scrollRect = nullptr;
    engine::Element* rectThemeTitle = nullptr;
    engine::Element* rectBtnBack = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    engine::SubscriptionList _subscriptions;
};
