#!/usr/bin/env bash
# Resident memory over game after game of a 12-player room with a window at phone size (see
# soak.js): builds the Release tree without sanitizers (build/bench, or WHOVOTE_BENCH_BUILD_DIR),
# then plays for DURATION seconds under xvfb-run with QT_SCALE_FACTOR=3.0867 (the 416x900
# window is 1284x2778 device pixels). With OUT the samples also go to that JSON file.
#   bench/app/soak.sh DURATION_SECONDS [OUT.json]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${WHOVOTE_BENCH_BUILD_DIR:-$ROOT/build/bench}"
if [ $# -lt 1 ]; then
  echo "usage: bench/app/soak.sh DURATION_SECONDS [OUT.json]" >&2
  exit 2
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWHOVOTE_SANITIZE=OFF \
  -DWHOVOTE_BUILD_TESTS=OFF -DWHOVOTE_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target whovote bare_qt_window -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null

export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=3.0867
echo "== the bare Qt window of the same size and scale (first frame):"
xvfb-run -a -s "-screen 0 1400x3000x24" "$BUILD/bench/app/bare_qt_window" 416x900
echo "== whovote, game after game for $1 s:"
xvfb-run -a -s "-screen 0 1400x3000x24" node "$ROOT/bench/app/soak.js" "$BUILD/whovote" "$@"
