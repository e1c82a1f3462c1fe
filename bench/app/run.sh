#!/usr/bin/env bash
# App-level figures, in one run on this machine:
#  1. cold start to the first drawn frame: whovote (with a window on the offscreen platform, and
#     headless) beside a bare Qt raster window of the phone's size, alternating rounds; then the
#     same with real windows at phone size on an X server (xvfb-run, QT_SCALE_FACTOR=3.0867);
#  2. resident memory: at the first frame, after start-up against the reference server, with
#     each screen shown, and during a 12-player game once the screens allow it;
#  3. the frame cost of each screen: ticks at 60 Hz on the hand clock, alone and with the paint;
#  4. with a real window at phone size (xvfb-run, QT_SCALE_FACTOR=3.0867: 1284x2778 device
#     pixels): a still screen's CPU and paints, and a 12-player game's frame figures with the
#     client pinned to two cores (frames.js).
# Builds its own Release tree without sanitizers (figures from a sanitizer build mean nothing).
#   bench/app/run.sh [ROUNDS]          (default 7)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${WHOVOTE_BENCH_BUILD_DIR:-$ROOT/build/bench}"
ROUNDS="${1:-7}"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWHOVOTE_SANITIZE=OFF \
  -DWHOVOTE_BUILD_TESTS=OFF -DWHOVOTE_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target whovote bare_qt_window app_frame_bench -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null

export QT_QPA_PLATFORM=offscreen
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=3.0867 xvfb-run -a -s "-screen 0 1400x3000x24" \
  node "$ROOT/bench/app/startup.js" "$BUILD/whovote" "$BUILD/bench/app/bare_qt_window" "$ROUNDS" --cold-only
echo
node "$ROOT/bench/app/startup.js" "$BUILD/whovote" "$BUILD/bench/app/bare_qt_window" "$ROUNDS"

echo
echo "== resident memory through a 12-player game (host + 11 bots, headless, at each step)"
node "$ROOT/bench/app/game12.js" "$BUILD/whovote"

echo
echo "== frame cost of each screen (60 Hz hand clock; tick = behaviours, routines, tweens, layout;"
echo "   tick+paint adds drawing the phone screen into a 1284x2778 image; budget per frame 16667 us)"
"$BUILD/bench/app/app_frame_bench" --benchmark_min_time=0.5 2>/dev/null

echo
echo "== with a window at phone size (xvfb-run, QT_SCALE_FACTOR=3.0867): a still screen, a 12-player game on 2 cores"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=3.0867 xvfb-run -a -s "-screen 0 1400x3000x24" \
  node "$ROOT/bench/app/frames.js" "$BUILD/whovote" "${WHOVOTE_BENCH_CPUS:-0,1}" 10
