#pragma once

#include "engine/core/Component.h"

namespace engine {

// What a layout group should make of this child: its preferred size (negative: use the
// element's own), whether it takes a share of spare room, or whether it is left out.
class LayoutElement : public Component {
public:
    double preferredWidth = -1;
    double preferredHeight = -1;
    double flexibleWidth = 0;
    bool ignoreLayout = false;

protected:
    std::unique_ptr<Component> Clone() const override {
        auto c = std::make_unique<LayoutElement>();
        c->preferredWidth = preferredWidth;
        c->preferredHeight = preferredHeight;
        c->flexibleWidth = flexibleWidth;
        c->ignoreLayout = ignoreLayout;
        return c;
    }
};

} // namespace engine
