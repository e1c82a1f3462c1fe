#!/usr/bin/env bash
# Socket.IO client benchmarks, in one run:
#  1. in process: events decoded and dispatched per second (Google Benchmark);
#  2. against one live socket.io 4.8 server (tests/protocol/server.js): emit->ack round-trip
#     latency and server->client event throughput, our client and the official JavaScript
#     socket.io-client side by side, alternating, with the ratio of the two.
# Builds its own Release tree without sanitizers (figures from a sanitizer build mean nothing).
# Both clients get the same server, the same payload and the same counts, one after the other
# in every round, and which goes first alternates from round to round; one flood by each before
# the rounds warms the server up (its JIT and heap) and is not counted. The figures are medians
# over the rounds. CPU is the whole process's (every thread: getrusage RUSAGE_SELF,
# process.cpuUsage), from the flood request to its last event.
# The machine's load is printed with the figures: both clients outrun the server, so the flood
# rate is the server's, and other work on the machine moves it. So does how the server's writes
# leave its TCP socket (one segment each, or many in one), which depends on how the client
# reads (src/net/socketio/ReadPacer.h).
#   bench/socketio/run.sh [RTT_COUNT [FLOOD_COUNT [ROUNDS]]]     (defaults 3000, 50000 and 5)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${WHOVOTE_BENCH_BUILD_DIR:-$ROOT/build/bench}"
RTT_COUNT="${1:-3000}"
FLOOD_COUNT="${2:-50000}"
ROUNDS="${3:-5}"
NODE_DIR="$ROOT/tests/protocol"

[ -d "$NODE_DIR/node_modules/socket.io-client" ] || (cd "$NODE_DIR" && npm ci --no-audit --no-fund --loglevel=error)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWHOVOTE_SANITIZE=OFF \
  -DWHOVOTE_BUILD_TESTS=OFF -DWHOVOTE_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target bench_socketio_dispatch bench_socketio_live -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null

echo "== in process: decode + dispatch"
"$BUILD/bench/socketio/bench_socketio_dispatch" --benchmark_min_time=0.5

SERVER_OUT="$(mktemp)"
node "$NODE_DIR/server.js" --port=0 --quiet >"$SERVER_OUT" &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true; rm -f "$SERVER_OUT"' EXIT
for _ in $(seq 100); do grep -q listening "$SERVER_OUT" && break; sleep 0.1; done
PORT="$(sed -n 's/.*"port":\([0-9]*\).*/\1/p' "$SERVER_OUT" | head -1)"
URL="http://127.0.0.1:$PORT"

ours() { "$BUILD/bench/socketio/bench_socketio_live" "$URL" "$@" 2>/dev/null; }
theirs() { NODE_PATH="$NODE_DIR/node_modules" node "$ROOT/bench/socketio/live.js" "$URL" "$@"; }

RESULTS="$(mktemp)"
echo "== live server on port $PORT: $RTT_COUNT round trips, $FLOOD_COUNT flood events, $ROUNDS rounds each"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
ours flood "$FLOOD_COUNT" >/dev/null; theirs flood "$FLOOD_COUNT" >/dev/null
for round in $(seq "$ROUNDS"); do
  if (( round % 2 )); then
    ours rtt "$RTT_COUNT" >>"$RESULTS"; theirs rtt "$RTT_COUNT" >>"$RESULTS"
    ours flood "$FLOOD_COUNT" >>"$RESULTS"; theirs flood "$FLOOD_COUNT" >>"$RESULTS"
  else
    theirs rtt "$RTT_COUNT" >>"$RESULTS"; ours rtt "$RTT_COUNT" >>"$RESULTS"
    theirs flood "$FLOOD_COUNT" >>"$RESULTS"; ours flood "$FLOOD_COUNT" >>"$RESULTS"
  fi
done

echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
node - "$RESULTS" <<'JS'
const fs = require('node:fs');
const rows = fs.readFileSync(process.argv[2], 'utf8').trim().split('\n').map((l) => JSON.parse(l));
const med = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[s.length >> 1]; };
const pick = (client, mode, key) => med(rows.filter((r) => r.client === client && r.mode === mode).map((r) => r[key]));
const f = (x, d = 1) => x.toFixed(d);
const fig = (c) => ({ rtt: pick(c, 'rtt', 'median_us'), p95: pick(c, 'rtt', 'p95_us'), p99: pick(c, 'rtt', 'p99_us'),
  eps: pick(c, 'flood', 'events_per_s'), cpu: pick(c, 'flood', 'cpu_us_per_event') });
const o = fig('whovote');
const j = fig('socket.io-client');
console.log('                          whovote   socket.io-client   ratio (ours/theirs)');
console.log(`rtt median (us)        ${f(o.rtt).padStart(10)} ${f(j.rtt).padStart(18)}   ${f(o.rtt / j.rtt, 2)}`);
console.log(`rtt p95 (us)           ${f(o.p95).padStart(10)} ${f(j.p95).padStart(18)}   ${f(o.p95 / j.p95, 2)}`);
console.log(`rtt p99 (us)           ${f(o.p99).padStart(10)} ${f(j.p99).padStart(18)}   ${f(o.p99 / j.p99, 2)}`);
console.log(`flood (events/s)       ${f(o.eps, 0).padStart(10)} ${f(j.eps, 0).padStart(18)}   ${f(o.eps / j.eps, 2)}`);
console.log(`flood CPU (us/event)   ${f(o.cpu, 2).padStart(10)} ${f(j.cpu, 2).padStart(18)}   ${f(o.cpu / j.cpu, 2)}   (user + system, getrusage / process.cpuUsage)`);
const each = (c) => rows.filter((r) => r.client === c && r.mode === 'flood').map((r) => f(r.events_per_s / 1000, 0)).join(' ');
console.log(`flood per round (k events/s): whovote ${each('whovote')}; socket.io-client ${each('socket.io-client')}`);
JS
rm -f "$RESULTS"
