#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// Tells when the kernel's network configuration changes (links going up or down, addresses
// coming and going): a NETLINK_ROUTE socket the event loop watches, so nothing is polled while
// nothing changes. Several messages read in one go are one change.
class NetlinkWatch {
public:
    // `fd`: an open datagram socket to watch instead of the kernel's (tests); it is closed with
    // the watch. Not watching where the kernel has no netlink or refuses the socket.
    explicit NetlinkWatch(std::function<void()> changed, int fd = -1);
    ~NetlinkWatch();
    NetlinkWatch(const NetlinkWatch&) = delete;
    NetlinkWatch& operator=(const NetlinkWatch&) = delete;

    // Open and still watching (a socket that fails is given up, `changed` called once more).
    bool IsWatching() const;

private:
    static int OpenRouteSocket();
    void Drain();

    int _fd = -1;
    std::unique_ptr<QSocketNotifier> _notifier;
    std::function<void()> _changed;
};

} // namespace platform
