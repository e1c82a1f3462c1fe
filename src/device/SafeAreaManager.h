#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Rect.h"
#include "platform/IDevice.h"

// Fits the camera's picture to the device's safe area at start: the camera's background turns
// black and its viewport loses, at the top, the height of the safe area's bottom inset. It acts
// in Awake, so the views built after it lay themselves out in the final canvas.
class SafeAreaManager : public engine::Behaviour {
public:
    static constexpr const char* TAG = "[SafeAreaManager] ";

    explicit SafeAreaManager(const platform::IDevice* device) : _device(device) {}

    // The viewport, in fractions of the screen with the origin at the bottom-left: x 0, y 0,
    // width 1, height 1 - (bottom edge of the safe area / screen height), in 32-bit float.
    static engine::Rect ComputeViewport(const platform::PixelRect& safeArea, int screenHeight);

    // Applies the safe area of `device` to the engine's camera (and refreshes the canvas).
    static void Apply(engine::Engine& engine, const platform::IDevice& device);

protected:
    void Awake() override;

private:
    const platform::IDevice* _device = nullptr;
};
