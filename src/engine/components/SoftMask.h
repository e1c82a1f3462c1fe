#pragma once

#include "engine/core/Component.h"

namespace engine {

// Masks the element's children by its own graphic's coverage, soft edges included (the
// image's sprite alpha, or its shape). Switched off, the children draw unmasked.
class SoftMask : public Component {
public:
    bool ShowMaskGraphic() const { return _showMaskGraphic; }
    void SetShowMaskGraphic(bool show) { if (show != _showMaskGraphic) { _showMaskGraphic = show; MarkDirty(); } }

protected:
    std::unique_ptr<Component> Clone() const override {
        auto c = std::make_unique<SoftMask>();
        c->_showMaskGraphic = _showMaskGraphic;
        return c;
    }

private:
    bool _showMaskGraphic = true;
};

} // namespace engine
