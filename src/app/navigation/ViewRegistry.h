#pragma once

#include <functional>
#include <string>

namespace engine { class Component; class Element; }

// Factories of the real screens. The screen layers (setup, play, end) sit above the app frame,
// so the frame cannot name their classes: each layer registers its views here before the App
// is built (main does it), and the App builds a registered view in place of its placeholder.
class ViewRegistry {
public:
    // Builds the view's root (named after the view class) under the canvas, inactive.
    using Factory = std::function<engine::Element*(engine::Element* canvas)>;

    static void Register(const std::string& className, Factory factory);
    static bool Has(const std::string& className);
    // The registered view, or what `fallback` builds when none is registered.
    static engine::Element* BuildOr(const std::string& className, engine::Element* canvas,
                                    const std::function<engine::Element*()>& fallback);
    // Tests start from a clean slate.
    static void Clear();
};

// The first component of an element that implements interface I (IJoinGameView, ...).
template <class I>
I* FindInterface(const engine::Element* element);

#include "engine/core/Element.h"

template <class I>
I* FindInterface(const engine::Element* element) {
    if (!element) return nullptr;
    for (int i = 0; i < element->ComponentCount(); ++i)
        if (auto* found = dynamic_cast<I*>(element->ComponentAt(i))) return found;
    return nullptr;
}
