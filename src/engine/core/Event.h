#pragma once

#include "engine/core/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A multicast callback list. Handlers run in the order they subscribed. A handler may
// subscribe, unsubscribe itself or others, or destroy the event's owner during a raise:
// a handler removed during a raise is not called afterwards, one added during it is called from
// the next raise on.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // A subscription that ends when the returned token is destroyed or reset.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        const ListenerId id = AddListener(std::move(handler));
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) state->Remove(id);
        });
    }

    // A listener that stays until RemoveListener(id) or RemoveAllListeners().
    ListenerId AddListener(Handler handler) {
        const ListenerId id = ++_state->nextId;
        _state->entries.push_back({id, std::move(handler), true});
        return id;
    }
    void RemoveListener(ListenerId id) { _state->Remove(id); }
    bool HasListeners() const {
        for (const auto& slot : _state->entries)
            if (slot.alive) return true;
        return false;
    }
    void RemoveAllListeners() {
        for (auto& slot : _state->entries) slot.alive = false;
        _state->Compact();
    }

    void Invoke(Args... args) const {
        // Keep the bookkeeping alive even if a handler destroys this event.
        std::shared_ptr<State> state = _state;
        const size_t count = state->entries.size();
        ++state->raising;
        for (size_t i = 0; i < count && i < state->entries.size(); ++i) {
            if (!state->entries[i].alive) continue;
            // Copy: the handler may remove itself, which must not destroy the running callable.
            Handler handler = state->entries[i].handler;
            handler(args...);
        }
        --state->raising;
        state->Compact();
    }
    void operator()(Args... args) const { Invoke(args...); }

    size_t ListenerCount() const {
        size_t n = 0;
        for (const auto& slot : _state->entries) n += slot.alive ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        ListenerId id;
        Handler handler;
        bool alive;
    };
    struct State {
        std::vector<Entry> entries;
        ListenerId nextId = 0;
        int raising = 0;
        void Remove(ListenerId id) {
            for (auto& slot : entries)
                if (slot.id == id) slot.alive = false;
            Compact();
        }
        void Compact() {
            if (raising > 0) return;
            std::erase_if(entries, [](const Entry& s) { return !s.alive; });
        }
    };
    std::shared_ptr<State> _state;
};

} // namespace engine
