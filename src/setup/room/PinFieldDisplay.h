#pragma once

#include "engine/core/Behaviour.h"
#include "setup/room/RoomLook.h"

#include <QString>
#include <array>

namespace engine {
class Element;
class Image;
class InputField;
class Text;
} // namespace engine

// The PIN field's face: six character slots over the six place stripes, a caret in the next
// free slot while the player types, and the field's colour state. The text itself lives in the
// element's InputField; this only draws it, one character per stripe.
class PinFieldDisplay final : public engine::Behaviour {
public:
    static constexpr int SLOT_COUNT = 6;
    // The place-stripes sprite: six bars 120 wide with gaps of 56, 1000 wide in all.
    static constexpr double STRIPES_WIDTH = 1000;
    static constexpr double STRIPES_HEIGHT = 24;
    static constexpr double SLOT_PITCH = 176;
    static constexpr double FIELD_WIDTH = 1120;
    static constexpr double FIELD_HEIGHT = 280;

    // Builds the field under `parent`: a rounded card with the InputField (its own text element
    // is kept hidden), the slots, "imgPlaceStrips" and "imgCaret". Centred, FIELD_WIDTH x
    // FIELD_HEIGHT; the caller anchors it.
    static PinFieldDisplay* Build(engine::Element* parent, const QString& name);

    engine::InputField* Field() const { return _field; }
    engine::Element* Stripes() const { return _stripes; }
    engine::Element* Card() const { return GetElement(); }

    void SetColors(const roomlook::PinColors& colors);
    const roomlook::PinColors& Colors() const { return _colors; }
    // What slot i shows now (tests, automation).
    QString SlotText(int index) const;
    // Shows the field's current text at once (otherwise it follows before the next frame is drawn).
    void Refresh();

protected:
    void OnEnable() override;
    void LateUpdate() override;
    // The caret's next blink while the field has focus; typing wakes the frame clock itself.
    double NextFrameIn() const override;

private:
    engine::InputField* _field = nullptr;
    engine::Image* _background = nullptr;
    engine::Element* _stripes = nullptr;
    engine::Element* _caret = nullptr;
    std::array<engine::Text*, SLOT_COUNT> _slots{};
    roomlook::PinColors _colors;
    QString _shown;
    double _blinkStart = 0;
    bool _wasFocused = false;
};
