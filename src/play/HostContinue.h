#pragma once

#include <functional>

// When the host's Continue of a result starts its wait. Normally once the result has settled on
// the host's phone; after a hand-over, at the moment this phone becomes the host (so the wait
// counts from the hand-over); and a phone that stops hosting withdraws a Continue it started.
// Each result screen holds one, reset when it opens.
class HostContinue {
public:
    // Starts the screen's wait-then-show routine.
    using Start = std::function<void()>;
    // Stops that routine and hides the button.
    using Withdraw = std::function<void()>;

    HostContinue(Start start, Withdraw withdraw) : _start(std::move(start)), _withdraw(std::move(withdraw)) {}

    // The screen opened: no result yet.
    void Reset() { _settled = _started = false; }
    // The result is on screen; the host's Continue starts its wait now.
    void Settle();
    // The store's host changed (SocketHandlerManager::OnHostChanged).
    void HostChanged();

    bool Settled() const { return _settled; }
    bool Started() const { return _started; }

private:
    Start _start;
    Withdraw _withdraw;
    bool _settled = false;
    bool _started = false;
};
