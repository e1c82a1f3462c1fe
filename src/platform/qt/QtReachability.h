#pragma once

#include "platform/IReachability.h"

#include <QTimer>

#include <functional>
#include <vector>

namespace platform {

// Reachability from QNetworkInformation when a backend loads and knows the answer; otherwise a
// scan of the network interfaces (any that is up, running and not loopback counts), re-checked
// on a timer. Loading the backend (a plugin, a few milliseconds) may wait: with `backendLater`
// the scan answers until StartSystemBackend() is called (the app does it after its first frame).
class QtReachability : public IReachability {
public:
    struct InterfaceState {
        bool up = false;
        bool running = false;
        bool loopback = false;
    };
    using Scanner = std::function<std::vector<InterfaceState>()>;

    struct Options {
        bool useSystemBackend = true;
        bool backendLater = false;
        int scanIntervalMs = 2000;
        Scanner scanner; // empty: QNetworkInterface::allInterfaces()
    };

    explicit QtReachability(Options options);
    ~QtReachability() override;

    bool IsInternetReachable() const override { return _override.value_or(_system); }
    void SetOverride(std::optional<bool> reachable) override;
    std::optional<bool> Override() const override { return _override; }
    engine::Event<bool>& OnReachabilityChanged() override { return _changed; }

    // Reads the system answer now (the timer calls this too).
    void Recheck();
    // Loads the system backend if it is wanted and not loaded yet, then rechecks.
    void StartSystemBackend();
    bool UsesSystemBackend() const { return _backend; }

    static bool AnyUsable(const std::vector<InterfaceState>& interfaces);
    static std::vector<InterfaceState> ScanInterfaces();

private:
    void SetSystem(bool reachable);
    void LoadBackend();

    Options _options;
    bool _backend = false;
    bool _backendTried = false;
    bool _system = false;
    std::optional<bool> _override;
    QTimer _timer;
    QObject _context;
    engine::Event<bool> _changed;
};

} // namespace platform
