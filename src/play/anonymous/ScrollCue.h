#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Element;
class ScrollRect;
} // namespace engine

// Shows that a list goes on below the fold: a fade over the viewport's bottom edge and a thin
// scroll bar beside it, both only while rows lie below what the viewport shows. It sits over the
// viewport (outside the masked content) and follows the scroll view every frame.
class ScrollCue final : public engine::Behaviour {
public:
    static constexpr double FADE_HEIGHT = 200;
    static constexpr double BAR_WIDTH = 12;
    static constexpr double BAR_INSET = 20;

    // What the cue shows for a viewport and content height at a vertical normalised position
    // (1 at the top, 0 at the bottom).
    struct Look {
        bool bar = false;       // the content is taller than the viewport
        bool fade = false;      // and part of it lies below the viewport's bottom edge
        double thumbShare = 1;  // thumb length over track length
        double thumbOffset = 0; // thumb's top from the track's top, over track length
    };
    static Look Compute(double viewportHeight, double contentHeight, double normalizedPosition);

    // Builds the cue over `viewport` (a sibling of it, drawn after it) for `scroll`.
    static ScrollCue* Create(engine::Element* viewport, engine::ScrollRect* scroll);

    engine::Element* Fade() const { return _fade; }
    engine::Element* Bar() const { return _bar; }
    // Places fade and bar for the scroll view now.
    void Refresh();

protected:
    void LateUpdate() override;

private:
    engine::WeakRef<engine::Element> _viewport;
    engine::WeakRef<engine::ScrollRect> _scroll;
    engine::Element* _fade = nullptr;
    engine::Element* _bar = nullptr;
    engine::Element* _thumb = nullptr;
};
