#pragma once

#include <functional>
#include <memory>

namespace engine { class Element; }

// A view's root element, built the first time anything asks for it. Building a screen's tree
// costs about a millisecond each; the first frame needs only the start-up screen, so the others
// wait until they are shown, found by path, or built after the first frame.
//
// Copies share one root: the view is built once, whichever copy asks. A LazyView made from an
// element (or null: no such view) is already built.
class LazyView {
public:
    using Builder = std::function<engine::Element*()>;

    LazyView() = default;
    LazyView(engine::Element* root); // NOLINT(google-explicit-constructor): a built root is a view
    static LazyView Deferred(Builder builder);

    // The root, built now if it is not yet; null when there is no such view.
    engine::Element* Get() const;
    // The root if it has been built, else null: for callers that must not build (hiding all).
    engine::Element* IfBuilt() const;
    bool IsBuilt() const { return !_state || _state->built; }

    operator engine::Element*() const { return Get(); } // NOLINT(google-explicit-constructor)
    engine::Element* operator->() const { return Get(); }

private:
    struct State {
        Builder build;
        engine::Element* root = nullptr;
        bool built = false;
        bool building = false;
    };
    std::shared_ptr<State> _state;
};
