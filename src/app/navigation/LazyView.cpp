/*
 * Holds a root that Get() makes at most once; the shared State carries the factory until then and
 * the result afterwards.
 */
#include "app/navigation/LazyView.h"

#include "app/core/CustomLog.h"

LazyView::LazyView(engine::Element* root) : _state(std::make_shared<State>()) {
    _state->root = root;
    _state->built = true;
}

LazyView LazyView::Deferred(Builder builder) {
    LazyView view;
    view._state = std::make_shared<State>();
    view._state->build = std::move(builder);
    return view;
}

engine::Element* LazyView::Get() const {
    if (!_state) return nullptr;
    if (!_state->built) {
        if (_state->building) {
            // Asked for again while its own factory runs: the tree is not there yet.
            CustomLog::LogError("[LazyView]", "a view asked for itself while it was being built");
            return nullptr;
        }
        _state->building = true;
        // Moved out so that the factory and whatever it captured are released once it has run.
        Builder build = std::move(_state->build);
        _state->root = build ? build() : nullptr;
        _state->building = false;
        // A null result counts as built too, so a factory that failed is not tried again.
        _state->built = true;
    }
    return _state->root;
}

engine::Element* LazyView::IfBuilt() const { return IsBuilt() && _state ? _state->root : nullptr; }
