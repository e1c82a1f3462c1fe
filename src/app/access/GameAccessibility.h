#pragma once

#include <QString>

namespace engine {
class Element;
class Engine;
} // namespace engine
namespace platform { class ILocalization; }

// What the engine's keyboard navigation and screen reader need to know of the game: the term
// keys that name its picture-only buttons, and which buttons Escape presses (back and close).
class GameAccessibility {
public:
    // The term key naming a picture-only button, or null for an element that speaks for itself.
    static const char* LabelKeyOf(const engine::Element* element);
    // Back and close buttons: what Escape presses.
    static bool IsBackOrClose(const engine::Element* element);

    // Points the engine at both, with labels translated into the current language.
    static void Install(engine::Engine& engine, platform::ILocalization* localization);
    // After the engine is gone: the label provider is the engine's only global.
    static void Uninstall();
};
