#!/usr/bin/env bash
# The reference server at scale (see README.md):
#  1. one node: rooms of 8 from 25 to 1,000 against a bare socket.io echo server in the same run;
#  2. the same with --fsync, at a few sizes;
#  3. two nodes on one Redis (started here), players of each room on both.
#   bench/server/run.sh [SERVER_CPUS [LOAD_CPUS]]
# Servers (game nodes, echo, Redis) share SERVER_CPUS (default: the first two cores); the load
# runs on LOAD_CPUS (default: the rest). On a 2-core machine both default to every core.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
N="$(nproc)"
if [ "$N" -ge 4 ]; then
  SERVER_CPUS="${1:-0,1}"
  LOAD_CPUS="${2:-2-$((N - 1))}"
else
  SERVER_CPUS="${1:-0-$((N - 1))}"
  LOAD_CPUS="${2:-0-$((N - 1))}"
fi
[ -d "$ROOT/server/node_modules" ] || "$ROOT/scripts/deps"
ramp() { node "$ROOT/bench/server/ramp.js" --server-cpus "$SERVER_CPUS" --load-cpus "$LOAD_CPUS" "$@"; }

echo "== one node"
ramp
echo
echo "== one node, --fsync"
ramp --fsync --steps 100,400,1000
echo
echo "== two nodes on one Redis"
ramp --nodes 2 --steps 25,100,200,400,700,1000
