/*
 * Works out the camera's viewport from the device's safe area and applies it once in Awake,
 * leaving the camera untouched when the device or engine is absent.
 */
#include "device/SafeAreaManager.h"

#include "app/core/CustomLog.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"

#include <QColor>

engine::Rect SafeAreaManager::ComputeViewport(const platform::PixelRect& safeArea, int screenHeight) {
    // Without a usable height the division below has no meaning, so the full screen is kept.
    if (screenHeight <= 0) return engine::Rect(0, 0, 1, 1);
    // A safe area with y 100 on a screen 2000 high gives 1 - 100 / 2000 = 0.95, so the top
    // twentieth is given up.
    const float height = 1.0f - (safeArea.y / static_cast<float>(screenHeight));
    return engine::Rect(0, 0, 1, static_cast<double>(height));
}

void SafeAreaManager::Apply(engine::Engine& engine, const platform::IDevice& device) {
    const platform::PixelRect safe = device.SafeArea();
    const engine::Rect viewport = ComputeViewport(safe, device.ScreenHeight());
    engine.MainCamera().SetBackgroundColor(QColor(Qt::black));
    engine.MainCamera().SetViewport(viewport);
    // The canvas follows the viewport: resize it now, before any view measures it.
    engine.ConfigureScreen(engine::Screen::Width(), engine::Screen::Height(), engine::Screen::SafeInsets());
    CustomLog::Log(TAG, "Viewport height " + std::to_string(viewport.height) + " for a safe area from y " +
                            std::to_string(safe.y) + " on a screen " + std::to_string(device.ScreenHeight()) + " high");
}

void SafeAreaManager::Awake() {
    if (!_device || !GetEngine()) {
        CustomLog::LogWarning(TAG, "No device or engine: the camera keeps the full screen");
        return;
    }
    Apply(*GetEngine(), *_device);
}
