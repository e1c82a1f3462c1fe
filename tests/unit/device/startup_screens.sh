#!/usr/bin/env bash
# The start-up sequence against the reference server, headless, at two phone sizes and in two
# languages: once ending on the player-entry screen, once on the update popup (the server's
# latest version newer than ours). Each end is saved as a PNG in the output folder.
#
#   startup_screens.sh <startup_screenshot binary> <server folder> <output folder>
set -u
bin=$1
server=$2
out=$3
mkdir -p "$out"
work=$(mktemp -d)
pids=()
child=
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Starts a server on a free port with the given options and puts its port into the variable
# named first. It runs in this shell, not in a command substitution, so its pid reaches the
# clean-up.
start_server() {
  local var=$1 name=$2; shift 2
  local log="$work/server-$name.log"
  node "$server" --port 0 --data-dir "$work/data-$name" "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 150); do
    local port
    port=$(grep -oE 'listening on http://[^ ]+:[0-9]+' "$log" | grep -oE '[0-9]+$' | head -n 1)
    if [ -n "$port" ]; then printf -v "$var" '%s' "$port"; return 0; fi
    sleep 0.1
  done
  echo "server $name did not start:" >&2
  cat "$log" >&2
  return 1
}

start_server current current || exit 1
start_server newer newer --latest-version 9.0.0 || exit 1

# Every run is a fresh player: its own folders.
export XDG_DATA_HOME="$work/xdg-data" XDG_CACHE_HOME="$work/xdg-cache" XDG_CONFIG_HOME="$work/xdg-config"
failures=0
run() {
  local expect=$1 port=$2 name=$3; shift 3
  echo "== $name"
  # In the background and waited for, so a stop signal is taken at once, not after the run.
  WHOVOTE_SHOT_OUT="$out/$name.png" WHOVOTE_SHOT_EXPECT="$expect" \
    "$bin" --api-url "http://127.0.0.1:$port/api/v1" --socket-url "http://127.0.0.1:$port" --profile "$name" "$@" &
  child=$!
  wait "$child"
  local rc=$?
  child=
  if [ "$rc" -eq 0 ]; then
    echo "   ok: $out/$name.png"
  else
    echo "   FAILED ($name)"
    failures=$((failures + 1))
  fi
}

for lang in en fi; do
  run enter "$current" "enter-1284x2778-$lang" --lang "$lang"
  run enter "$current" "enter-1080x1920-$lang" --lang "$lang" --screen 1080x1920 --safe-area 0,96,0,64
  run update "$newer" "update-1284x2778-$lang" --lang "$lang"
  run update "$newer" "update-1080x1920-$lang" --lang "$lang" --screen 1080x1920 --safe-area 0,96,0,64
done

# The server saw each registration and version check.
grep -c 'POST /get_device -> 200' "$work/server-current.log" | sed 's/^/registrations on the current server: /'
grep -c 'POST /version_checker -> 412' "$work/server-newer.log" | sed 's/^/update answers from the newer server: /'
exit $failures
