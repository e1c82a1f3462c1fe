#pragma once

#include "engine/components/Selectable.h"
#include "engine/core/Event.h"

namespace engine {

class ToggleGroup;

// An on/off switch. Its graphic element is shown while it is on. In a group, switching one on
// switches the others off.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    ~Toggle() override;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* Group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* group);
    Element* GraphicElement() const { return _graphic.Get(); }
    void SetGraphicElement(Element* graphic);

    Event<bool> OnValueChanged;

    void OnPointerClick(const PointerEventData& event) override;
    bool TakesClicks() const override { return IsInteractable(); }

protected:
    void OnDestroy() override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const ElementMap& map) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();

    bool _isOn = false;
    WeakRef<ToggleGroup> _group;
    WeakRef<Element> _graphic;
};

} // namespace engine
