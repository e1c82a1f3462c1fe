#pragma once

#include <QDateTime>

namespace engine {

// UTC "now" as the question timer compares it with the server's start time. Injected so tests
// move it with the frame clock.
class IWallClock {
public:
    virtual ~IWallClock() = default;
    virtual QDateTime NowUtc() const = 0;
    // Moves a test clock along with the frame clock; the system clock ignores it.
    virtual void Advance(double /*seconds*/) {}
};

class SystemWallClock final : public IWallClock {
public:
    QDateTime NowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

class ManualWallClock final : public IWallClock {
public:
    explicit ManualWallClock(QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC))
        : _nowMs(double(start.toMSecsSinceEpoch())) {}
    QDateTime NowUtc() const override { return QDateTime::fromMSecsSinceEpoch(qint64(_nowMs), Qt::UTC); }
    void Advance(double seconds) override { _nowMs += seconds * 1000.0; }
    void Set(QDateTime now) { _nowMs = double(now.toMSecsSinceEpoch()); }

private:
    double _nowMs;
};

} // namespace engine
