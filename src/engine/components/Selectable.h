#pragma once

#include "engine/core/Behaviour.h"
#include "engine/input/PointerHandlers.h"

#include <QColor>

namespace engine {

class Graphic;

// The shared part of everything a player presses: the interactable flag (with the canvas
// groups above it), the pressed state, and the look of each state: the target graphic is
// tinted, and the whole element scales while pressed and fades while disabled.
class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    struct Colors {
        QColor normal{255, 255, 255};
        QColor pressed{235, 235, 235}; // 8 % darker
        QColor disabled{255, 255, 255};
    };

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value);
    // Own flag, active and enabled, and every canvas group above allows it.
    bool IsInteractable() const;

    // The graphic tinted by state: the element's own Image or Text unless set.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    const Colors& GetColors() const { return _colors; }
    void SetColors(const Colors& colors) { _colors = colors; }
    double PressedScale() const { return _pressedScale; }
    void SetPressedScale(double scale) { _pressedScale = scale; MarkDirty(); }
    // Alpha of the whole element while not interactable (1 keeps it looking normal).
    double DisabledAlpha() const { return _disabledAlpha; }
    void SetDisabledAlpha(double alpha) { _disabledAlpha = alpha; MarkDirty(); }
    bool IsPressed() const { return _pressed; }

    double RenderScale() const override;
    double RenderOpacity() const override;

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // The tint follows state changes that mark the element dirty, so no polling frame is needed.
    double NextFrameIn() const override;
    void RemapReferences(const ElementMap& map) override;
    void CopySelectableTo(Selectable& other) const;
    void UpdateTint();

private:
    bool _interactable = true;
    bool _pressed = false;
    bool _hasTarget = false;
    WeakRef<Graphic> _target;
    Colors _colors;
    double _pressedScale = 1.0;
    double _disabledAlpha = 1.0;
};

} // namespace engine
