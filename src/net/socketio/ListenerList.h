#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace socketio {

using ListenerId = std::uint64_t;

// A list of callbacks that may change while it is being raised: a listener can remove itself
// or others, add new ones, or destroy the object that owns the list. Raise() works on a
// snapshot and stops as soon as the owner's liveness token expires.
template <class... Args>
class ListenerList {
public:
    void Add(ListenerId id, std::function<void(Args...)> fn) {
        _entries.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), false}));
    }

    bool Remove(ListenerId id) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                _entries.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& e : _entries) e->removed = true;
        _entries.clear();
    }

    bool Empty() const { return _entries.empty(); }

    // Returns false when the owner was destroyed by one of the listeners; the caller must then
    // return without touching its members.
    static bool Raise(const ListenerList& list, const std::weak_ptr<void>& alive, Args... args) {
        const auto snapshot = list._entries;  // touches nothing of the list after this line
        for (const auto& e : snapshot) {
            if (e->removed) continue;
            auto fn = e->fn;  // keeps the callable alive if it removes itself
            if (fn) fn(args...);
            if (alive.expired()) return false;
        }
        return true;
    }

private:
    struct Entry {
        ListenerId id;
        std::function<void(Args...)> fn;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
};

} // namespace socketio
