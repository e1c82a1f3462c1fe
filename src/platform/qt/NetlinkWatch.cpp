#include "platform/qt/NetlinkWatch.h"

#include "platform/qt/PlatformLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#endif

namespace platform {

NetlinkWatch::NetlinkWatch(std::function<void()> changed, int fd)
    : _fd(fd >= 0 ? fd : OpenRouteSocket()), _changed(std::move(changed)) {
    if (_fd < 0) return;
    _notifier = std::make_unique<QSocketNotifier>(_fd, QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
}

NetlinkWatch::~NetlinkWatch() {
    _notifier.reset();
    if (_fd >= 0) ::close(_fd);
}

bool NetlinkWatch::IsWatching() const { return _notifier && _notifier->isEnabled(); }

int NetlinkWatch::OpenRouteSocket() {
#ifdef __linux__
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        qCInfo(lcReach) << "no netlink socket:" << strerror(errno);
        return -1;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        qCInfo(lcReach) << "cannot listen to netlink:" << strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
#else
    return -1;
#endif
}

void NetlinkWatch::Drain() {
    // What changed is not read: the owner looks at the interfaces again. A burst (a link and
    // its addresses) is one change; a bounded number of reads per turn, the rest comes back.
    char buffer[8192];
    bool any = false;
    for (int i = 0; i < 64; ++i) {
        const ssize_t n = ::recv(_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The kernel dropped messages it could not queue: something changed all the same.
        if (n < 0 && errno == ENOBUFS) {
            any = true;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // The socket is gone (closed peer, an error it keeps reporting): stop watching
            // rather than wake for it on every turn.
            qCWarning(lcReach) << "netlink watch stopped:" << (n == 0 ? "closed" : strerror(errno));
            _notifier->setEnabled(false);
            any = true; // the owner looks again, and sees it must poll
        }
        break;
    }
    if (any && _changed) _changed();
}

} // namespace platform
