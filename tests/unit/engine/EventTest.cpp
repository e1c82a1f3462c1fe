/*
 * Pins down how an Event treats its listeners when the set changes, above all in the middle of a
 * raise. Subscribe returns a Subscription whose lifetime bounds the handler, while AddListener
 * returns an id and the listener stays until removed. The handlers write to logs or counters, so
 * the order and number of calls can be compared after several raises.
 */
#include "engine/core/Event.h"
#include "engine/core/SubscriptionList.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using engine::Event;
using engine::Subscription;
using engine::SubscriptionList;

TEST(EventTest, HandlersRunInSubscriptionOrderUntilTheirSubscriptionEnds) {
    Event<int> ev;
    std::vector<std::string> log;
    Subscription a = ev.Subscribe([&](int v) { log.push_back("a" + std::to_string(v)); });
    {
        // b ends with this scope, so the second raise reaches a alone.
        Subscription b = ev.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
        ev.Invoke(1);
    }
    ev.Invoke(2);
    a.Reset();
    ev.Invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(ev.ListenerCount(), 0u);
}

TEST(EventTest, AHandlerMayUnsubscribeItselfAndOthersDuringARaise) {
    Event<> ev;
    std::vector<std::string> log;
    // Declared ahead of the handlers so that the first one can capture them by reference and reset
    // them while it runs.
    Subscription first, second, third;
    first = ev.Subscribe([&] {
        log.push_back("first");
        first.Reset();  // itself
        third.Reset();  // one not yet called in this raise
    });
    second = ev.Subscribe([&] { log.push_back("second"); });
    third = ev.Subscribe([&] { log.push_back("third"); });
    ev.Invoke();
    ev.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));
}

TEST(EventTest, AHandlerAddedDuringARaiseRunsFromTheNextRaise) {
    Event<> ev;
    int late = 0;
    Subscription added;
    Subscription s = ev.Subscribe([&] {
        // The guard subscribes once. The new handler misses the raise that added it and counts
        // from the second, so late goes 0, then 1.
        if (!added.IsActive()) added = ev.Subscribe([&] { ++late; });
    });
    ev.Invoke();
    EXPECT_EQ(late, 0);
    ev.Invoke();
    EXPECT_EQ(late, 1);
}

TEST(EventTest, AHandlerMayDestroyTheEventItIsRaisedFrom) {
    auto ev = std::make_unique<Event<>>();
    int after = 0;
    // Destroys the event while its own Invoke is still on the stack; b must still be called from
    // that raise.
    Subscription a = ev->Subscribe([&] { ev.reset(); });
    Subscription b = ev->Subscribe([&] { ++after; });
    ev->Invoke();
    EXPECT_EQ(ev, nullptr);
    EXPECT_EQ(after, 1) << "the raise in progress finishes its list";
    a.Reset(); // the event is gone: ending the subscription is harmless
}

// One list can hold subscriptions to different events, and Clear ends them together.
TEST(EventTest, SubscriptionListEndsEverythingOnClearAsAViewDoesOnHide) {
    Event<> shown, changed;
    int calls = 0;
    SubscriptionList subs;
    subs += shown.Subscribe([&] { ++calls; });
    subs += changed.Subscribe([&] { ++calls; });
    shown.Invoke();
    changed.Invoke();
    subs.Clear();
    shown.Invoke();
    changed.Invoke();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(shown.ListenerCount(), 0u);
}

TEST(EventTest, PermanentListenersGoWithRemoveAllListeners) {
    Event<> click;
    int a = 0, b = 0;
    const auto idA = click.AddListener([&] { ++a; });
    // Dropping the returned id does not end the listener: b counts the first two raises and stops
    // at RemoveAllListeners.
    click.AddListener([&] { ++b; });
    click.Invoke();
    click.RemoveListener(idA);
    click.Invoke();
    click.RemoveAllListeners();
    click.Invoke();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}
