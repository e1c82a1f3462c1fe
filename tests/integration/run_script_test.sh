#!/usr/bin/env bash
# scripts/run without building: a stand-in client (WHOVOTE_RUN_CLIENT) notes what it was given.
# The client gets the port the reference server really listens on, the script's own --bots is
# not passed on, a taken WHOVOTE_SERVER_PORT stops the run with a sentence that says so, and the
# server is gone after every run.
#
#   run_script_test.sh <scripts/run>
set -u
run=$1
work=$(mktemp -d)
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

stub="$work/client"
cat >"$stub" <<'STUB'
#!/usr/bin/env bash
printf '%s\n' "$@" >"$STUB_ARGS"
for a in "$@"; do
  case $a in
    http://127.0.0.1:*/api/v1) p=${a#http://127.0.0.1:}; p=${p%%/*}
      (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && echo "$p" >"$STUB_LIVE" ;;
  esac
done
exit 0
STUB
chmod +x "$stub"
export WHOVOTE_RUN_CLIENT="$stub" WHOVOTE_RUN_BUILD_DIR="$work/build"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# 1. A run with --bots: the client reaches the live server on the port in both addresses.
STUB_ARGS="$work/args1" STUB_LIVE="$work/live1" "$run" --headless --bots 11 --lang fi 2>"$work/err1"
rc=$?
[ "$rc" -eq 0 ] || { fail "run 1 exited $rc"; cat "$work/err1"; }
port=$(cat "$work/live1" 2>/dev/null)
[ -n "$port" ] || fail "the client's --api-url port was not listening while it ran"
grep -qx -- "--socket-url" "$work/args1" && grep -qx "http://127.0.0.1:$port" "$work/args1" \
  || fail "the socket address does not name port $port"
grep -qx -- "--bots" "$work/args1" && fail "--bots was passed on to the client"
grep -qx -- "--lang" "$work/args1" || fail "the client's own options were lost"
grep -q "with 11 bots" "$work/err1" || fail "the run did not say it started 11 bots"
[ -n "$port" ] && listening "$port" && fail "the server still listens on $port after the run"

# 2. The chosen port is taken: a clear sentence, no client, no server left.
node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>console.log(s.address().port))" >"$work/held" &
holder=$!
for _ in $(seq 1 50); do [ -s "$work/held" ] && break; sleep 0.1; done
held=$(cat "$work/held")
WHOVOTE_SERVER_PORT=$held STUB_ARGS="$work/args2" STUB_LIVE="$work/live2" "$run" --headless 2>"$work/err2"
rc=$?
[ "$rc" -ne 0 ] || fail "a taken WHOVOTE_SERVER_PORT did not stop the run"
grep -q "port $held .*is taken" "$work/err2" || { fail "no sentence about the taken port"; cat "$work/err2"; }
[ -e "$work/args2" ] && fail "the client ran against a taken port"

# 3. Given addresses are the user's: left as they are.
STUB_ARGS="$work/args3" STUB_LIVE="$work/live3" "$run" --headless --socket-url http://example.test:1 2>"$work/err3"
grep -c -- "--socket-url" "$work/args3" | grep -qx 1 || fail "the user's --socket-url was doubled"

[ "$failures" -eq 0 ] && echo "scripts/run: all checks passed"
exit $failures
