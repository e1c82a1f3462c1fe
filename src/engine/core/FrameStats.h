#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// Work per frame (tick plus the paint that follows it) since the last Reset, in a histogram of
// tenth-of-a-millisecond bins: an hour of frames costs no more memory than a second.
class FrameStats {
public:
    static constexpr double SLOW_MS = 1000.0 / 60.0;
    static constexpr double FROZEN_MS = 700.0;

    struct Summary {
        std::uint64_t frames = 0;     // frames ticked
        std::uint64_t paints = 0;     // paints of the screen
        std::uint64_t idlePaints = 0; // paints though nothing had changed
        double p50 = 0, p95 = 0, p99 = 0, max = 0; // ms of work per frame
        std::uint64_t slow = 0;       // frames over SLOW_MS
        std::uint64_t frozen = 0;     // frames over FROZEN_MS
    };

    FrameStats();
    void Reset();
    // A tick began: the previous frame (its tick and paints) is complete.
    void BeginFrame();
    void AddWork(double ms);
    void AddPaint(double ms, bool idle);
    Summary Summarize() const;
    // When the window was first painted, in nanoseconds of the system's monotonic clock (the
    // clock a parent process reads too, so it can time "spawn to first drawn frame"); 0 before
    // the first paint. Reset leaves it.
    std::int64_t FirstPaintMonotonicNs() const { return _firstPaintNs; }
    // Resident bytes at that moment (Linux: /proc/self/statm); 0 where it cannot be read.
    std::int64_t FirstPaintRssBytes() const { return _firstPaintRss; }
    // The device pixels the last paint drew the phone's screen in (a window of the phone's
    // size draws it pixel for pixel); 0 before a window paints. Reset leaves it.
    void SetPaintedScreen(int width, int height) {
        _paintedWidth = width;
        _paintedHeight = height;
    }
    int PaintedWidth() const { return _paintedWidth; }
    int PaintedHeight() const { return _paintedHeight; }

private:
    void Commit();

    static constexpr int BINS = 20000; // 0.1 ms each, up to 2 s; longer frames go in the last
    std::vector<std::uint32_t> _bins;
    std::uint64_t _frames = 0, _paints = 0, _idlePaints = 0, _slow = 0, _frozen = 0;
    double _max = 0;
    double _pending = 0;
    bool _open = false;
    std::int64_t _firstPaintNs = 0;
    std::int64_t _firstPaintRss = 0;
    int _paintedWidth = 0, _paintedHeight = 0;
};

} // namespace engine
