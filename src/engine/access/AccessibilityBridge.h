#pragma once

namespace engine {

class Engine;
class EngineWindow;

// Hands the desktop's accessibility (AT-SPI, for Orca) our screen for the game window: Qt asks
// the factory installed here for the window's interface and gets an AccessibleScreen.
class AccessibilityBridge {
public:
    static void Install(Engine& engine, EngineWindow& window);
    static void Uninstall(const EngineWindow& window);
};

} // namespace engine
