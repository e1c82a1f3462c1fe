#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Subscription.h"

namespace engine { class Button; }
namespace platform { class IHaptics; }

// Put on a button's element: every press plays the haptics' short pop pulse when the player
// allows vibration. Its handler sits next to whatever handlers the button already has.
class VibrateOnClick : public engine::Behaviour {
public:
    // Null haptics: the ones UtilFunctions holds, looked up at each press.
    explicit VibrateOnClick(platform::IHaptics* haptics = nullptr) : _haptics(haptics) {}

    // Adds the component to a button's element (once) and answers it.
    static VibrateOnClick* AttachTo(engine::Element* buttonElement, platform::IHaptics* haptics = nullptr);

    engine::Button* btnCurrent = nullptr;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnPress();
    platform::IHaptics* _haptics = nullptr;
    engine::Subscription _press;
};
