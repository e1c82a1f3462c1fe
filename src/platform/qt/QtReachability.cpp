#include "platform/qt/QtReachability.h"

#include "platform/qt/PlatformLog.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace platform {

namespace {
std::optional<bool> FromBackend() {
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return std::nullopt;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Online: return true;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site: return false;
    case QNetworkInformation::Reachability::Unknown: break;
    }
    return std::nullopt;
}
} // namespace

QtReachability::QtReachability(Options options) : _options(std::move(options)) {
    if (!_options.scanner) _options.scanner = &QtReachability::ScanInterfaces;
    if (!_options.backendLater) LoadBackend();
    _system = _backend ? FromBackend().value_or(AnyUsable(_options.scanner())) : AnyUsable(_options.scanner());
    // The backend may still answer Unknown (no service running): the scan covers that, so the
    // timer runs in both cases.
    _timer.setInterval(_options.scanIntervalMs);
    QObject::connect(&_timer, &QTimer::timeout, &_context, [this] { Recheck(); });
    _timer.start();
}

void QtReachability::LoadBackend() {
    if (_backendTried) return;
    _backendTried = true;
    if (_options.useSystemBackend && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        _backend = true;
        qCInfo(lcReach) << "using the" << QNetworkInformation::instance()->backendName() << "backend";
        QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, &_context,
                         [this] { Recheck(); });
    } else {
        qCInfo(lcReach) << "no network information backend; scanning interfaces every"
                        << _options.scanIntervalMs << "ms";
    }
}

void QtReachability::StartSystemBackend() {
    if (_backendTried) return;
    LoadBackend();
    Recheck();
}

QtReachability::~QtReachability() { _timer.stop(); }

bool QtReachability::AnyUsable(const std::vector<InterfaceState>& interfaces) {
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
    std::optional<bool> answer = _backend ? FromBackend() : std::nullopt;
    SetSystem(answer.value_or(AnyUsable(_options.scanner())));
}

void QtReachability::SetSystem(bool reachable) {
    if (reachable == _system) return;
    const bool before = IsInternetReachable();
    _system = reachable;
    qCInfo(lcReach) << "system reachability:" << (reachable ? "reachable" : "not reachable");
    if (IsInternetReachable() != before) _changed.Invoke(IsInternetReachable());
}

void QtReachability::SetOverride(std::optional<bool> reachable) {
    const bool before = IsInternetReachable();
    _override = reachable;
    if (reachable) qCInfo(lcReach) << "reachability forced to" << (*reachable ? "reachable" : "not reachable");
    else qCInfo(lcReach) << "reachability follows the system again";
    if (IsInternetReachable() != before) _changed.Invoke(IsInternetReachable());
}

} // namespace platform
