#pragma once

#include "engine/core/Subscription.h"

#include <vector>

namespace engine {

// The subscriptions a view holds while it is visible: `_subscriptions += ev.Subscribe(...)` in
// OnEnable and `_subscriptions.Clear()` in OnDisable.
class SubscriptionList {
public:
    SubscriptionList() = default;
    SubscriptionList(SubscriptionList&&) = default;
    SubscriptionList& operator=(SubscriptionList&&) = default;
    ~SubscriptionList() { Clear(); }

    SubscriptionList& operator+=(Subscription subscription) {
        _items.push_back(std::move(subscription));
        return *this;
    }
    void Add(Subscription subscription) { _items.push_back(std::move(subscription)); }
    // Unsubscribes in reverse order of subscribing.
    void Clear() {
        auto items = std::move(_items);
        _items.clear();
        for (auto it = items.rbegin(); it != items.rend(); ++it) it->Reset();
    }
    size_t Size() const { return _items.size(); }

private:
    std::vector<Subscription> _items;
};

} // namespace engine
