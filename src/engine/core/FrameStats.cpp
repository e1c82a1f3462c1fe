#include "engine/core/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace engine {

namespace {
std::int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? std::int64_t(resident) * sysconf(_SC_PAGESIZE) : 0;
}
} // namespace

FrameStats::FrameStats() : _bins(BINS, 0) {}

void FrameStats::Reset() {
    std::fill(_bins.begin(), _bins.end(), 0);
    _frames = _paints = _idlePaints = _slow = _frozen = 0;
    _max = 0;
    _pending = 0;
    _open = false;
}

void FrameStats::BeginFrame() {
    Commit();
    _open = true;
    _pending = 0;
}

void FrameStats::AddWork(double ms) { _pending += std::max(0.0, ms); }

void FrameStats::AddPaint(double ms, bool idle) {
    if (_firstPaintNs == 0)
        _firstPaintNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    if (_firstPaintNs != 0 && _firstPaintRss == 0) _firstPaintRss = ResidentBytes();
    ++_paints;
    if (idle) ++_idlePaints;
    // A paint with no tick before it (an exposed window) is a frame of its own.
    if (!_open) _open = true;
    AddWork(ms);
}

void FrameStats::Commit() {
    if (!_open) return;
    _open = false;
    ++_frames;
    const double ms = _pending;
    _pending = 0;
    _max = std::max(_max, ms);
    if (ms > SLOW_MS) ++_slow;
    if (ms > FROZEN_MS) ++_frozen;
    ++_bins[size_t(std::clamp(int(ms * 10), 0, BINS - 1))];
}

FrameStats::Summary FrameStats::Summarize() const {
    // The frame still open (ticked, its paint maybe still to come) counts as it stands.
    if (_open) {
        FrameStats closed = *this;
        closed.Commit();
        return closed.Summarize();
    }
    Summary s;
    s.frames = _frames;
    s.paints = _paints;
    s.idlePaints = _idlePaints;
    s.slow = _slow;
    s.frozen = _frozen;
    s.max = _max;
    if (_frames == 0) return s;
    // The upper edge of the bin holding the quantile, never above the largest frame.
    auto quantile = [&](double q) {
        const std::uint64_t rank = std::uint64_t(std::ceil(q * double(_frames)));
        std::uint64_t seen = 0;
        for (int i = 0; i < BINS; ++i) {
            seen += _bins[size_t(i)];
            if (seen >= rank) return std::min(_max, (i + 1) / 10.0);
        }
        return _max;
    };
    s.p50 = quantile(0.50);
    s.p95 = quantile(0.95);
    s.p99 = quantile(0.99);
    return s;
}

} // namespace engine
