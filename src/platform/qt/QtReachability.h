#pragma once

#include "platform/IReachability.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class NetlinkWatch;

// Reachability from a scan of the network interfaces (any that is up, running and not loopback
// counts), looked at again whenever the kernel tells of a change (NetlinkWatch), so a still
// screen costs nothing; where it cannot tell (no netlink), re-checked on a timer. No
// QNetworkInformation: its plugins bring GLib's GIO and NetworkManager's D-Bus client into the
// process. With `backendLater` the timer runs until StartSystemBackend() is called (the app
// does it after its first frame).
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
        int watchFd = -1;  // a socket to watch instead of the kernel's (tests); the watch closes it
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
    // Whether the kernel's changes are watched (no timer then).
    bool UsesSystemBackend() const;
    bool Polls() const { return _timer.isActive(); }

    static bool AnyUsable(const std::vector<InterfaceState>& interfaces);
    static std::vector<InterfaceState> ScanInterfaces();

private:
    void SetSystem(bool reachable);
    void LoadBackend();

    Options _options;
    std::unique_ptr<NetlinkWatch> _watch;
    bool _backendTried = false;
    bool _system = false;
    std::optional<bool> _override;
    QTimer _timer;
    QObject _context;
    engine::Event<bool> _changed;
};

} // namespace platform
