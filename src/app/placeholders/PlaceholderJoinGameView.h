#pragma once

#include "app/navigation/IJoinGameView.h"
#include "app/placeholders/PlaceholderScreen.h"

#include <string>

// The PIN screen until the real one arrives: shows its mode, and the room's PIN in host mode.
class PlaceholderJoinGameView : public PlaceholderScreen, public IJoinGameView {
    friend class PlaceholderScreen;

public:
    static PlaceholderJoinGameView* Create(engine::Element* canvas);

    void SetCreatePin(bool value) override { createPin = value; }
    void SetGeneratedPin(const std::string& pin) override;

    bool IsCreatePin() const { return createPin; }
    const std::string& GeneratedPin() const { return _generatedPin; }

protected:
    void Build() override;
    void OnEnable() override;

private:
    bool createPin = false;
    std::string _generatedPin;
    engine::Element* _rectPinChip = nullptr;
    engine::Element* _txtPin = nullptr;
};
