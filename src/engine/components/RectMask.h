#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips the element's children to its rect (scroll viewports).
class RectMask : public Component {
protected:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<RectMask>(); }
};

} // namespace engine
