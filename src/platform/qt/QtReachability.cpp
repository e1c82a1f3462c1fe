/*
 * Keeps one system answer, taken from interface scans, and lays an optional override over it. The
 * kernel watch and the timer both lead to Recheck, which scans and passes the result to SetSystem.
 * Listeners hear of a change only when the combined answer flips. The backend is tried once, in
 * the constructor or later through StartSystemBackend, and the timer covers the time without a
 * working watch.
 */
#include "platform/qt/QtReachability.h"

#include "platform/qt/NetlinkWatch.h"
#include "platform/qt/PlatformLog.h"

#include <QNetworkInterface>

namespace platform {

QtReachability::QtReachability(Options options) : _options(std::move(options)) {
    if (!_options.scanner) _options.scanner = &QtReachability::ScanInterfaces;
    _timer.setInterval(_options.scanIntervalMs);
    QObject::connect(&_timer, &QTimer::timeout, &_context, [this] { Recheck(); });
    // The watch opens before the first scan, so no change falls between the two.
    if (!_options.backendLater) LoadBackend();
    // Stored directly, not through SetSystem, so the starting state raises no event.
    _system = AnyUsable(_options.scanner());
    // Until the kernel tells of changes (or where it cannot), the scan runs on a timer.
    if (!UsesSystemBackend()) _timer.start();
}

// _backendTried is set before the attempt, so a failed watch is not opened again. On failure the
// timer keeps running, or the constructor starts it.
void QtReachability::LoadBackend() {
    if (_backendTried) return;
    _backendTried = true;
    if (_options.useSystemBackend) {
        _watch = std::make_unique<NetlinkWatch>([this] { Recheck(); }, _options.watchFd);
        if (_watch->IsWatching()) {
            qCInfo(lcReach) << "watching the kernel's network changes";
            _timer.stop();
            return;
        }
        _watch.reset();
    }
    qCInfo(lcReach) << "no network change watch; scanning interfaces every" << _options.scanIntervalMs << "ms";
}

void QtReachability::StartSystemBackend() {
    if (_backendTried) return;
    LoadBackend();
    // Catches a change that came after the last timer scan but before the watch opened.
    Recheck();
}

bool QtReachability::UsesSystemBackend() const { return _watch && _watch->IsWatching(); }

QtReachability::~QtReachability() {
    // Both sources call back into this object. Members die in reverse order, so without this the
    // event and the timer would be gone before the watch.
    _timer.stop();
    _watch.reset();
}

bool QtReachability::AnyUsable(const std::vector<InterfaceState>& interfaces) {
    // All three must hold for one interface: up but not running does not count, and an empty list
    // means unreachable.
    for (const auto& i : interfaces)
        if (i.up && i.running && !i.loopback) return true;
    return false;
}

std::vector<QtReachability::InterfaceState> QtReachability::ScanInterfaces() {
    std::vector<InterfaceState> out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        out.push_back({flags.testFlag(QNetworkInterface::IsUp), flags.testFlag(QNetworkInterface::IsRunning),
                       flags.testFlag(QNetworkInterface::IsLoopBack)});
    }
    return out;
}

void QtReachability::Recheck() {
    // A watch that gave up leaves the timer to it.
    if (_watch && !_watch->IsWatching() && !_timer.isActive()) _timer.start();
    SetSystem(AnyUsable(_options.scanner()));
}

// The stored answer changes even under an override, but silently: forced to true, a system drop
// from true to false raises no event.
void QtReachability::SetSystem(bool reachable) {
    if (reachable == _system) return;
    const bool before = IsInternetReachable();
    _system = reachable;
    qCInfo(lcReach) << "system reachability:" << (reachable ? "reachable" : "not reachable");
    if (IsInternetReachable() != before) _changed.Invoke(IsInternetReachable());
}

// Clearing the override can raise an event too: with the system reachable and false forced,
// passing nullopt reports true.
void QtReachability::SetOverride(std::optional<bool> reachable) {
    const bool before = IsInternetReachable();
    _override = reachable;
    if (reachable) qCInfo(lcReach) << "reachability forced to" << (*reachable ? "reachable" : "not reachable");
    else qCInfo(lcReach) << "reachability follows the system again";
    if (IsInternetReachable() != before) _changed.Invoke(IsInternetReachable());
}

} // namespace platform
