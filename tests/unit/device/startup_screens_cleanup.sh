#!/usr/bin/env bash
# startup_screens.sh ends every server it started: when its runs pass, when they fail, and when
# it is stopped half-way. A stand-in for the screenshot program notes the ports it was given;
# afterwards nothing may listen there.
#
#   startup_screens_cleanup.sh <startup_screens.sh> <server folder>
set -u
script=$1
server=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in: notes the port of its --api-url, then does what $STUB_DOES says.
stub="$work/stub"
cat >"$stub" <<'STUB'
#!/usr/bin/env bash
for a in "$@"; do
  case $a in http://127.0.0.1:*/api/v1) p=${a#http://127.0.0.1:}; echo "${p%%/*}" >>"$STUB_PORTS" ;; esac
done
case $STUB_DOES in
  pass) exit 0 ;;
  fail) exit 1 ;;
  hang) exec sleep 60 ;;
esac
STUB
chmod +x "$stub"

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

failures=0
check() {
  local what=$1
  if [ ! -s "$work/ports-$what" ]; then echo "FAILED ($what): the stand-in never ran"; failures=$((failures + 1)); return; fi
  sleep 0.3
  for port in $(sort -u "$work/ports-$what"); do
    if listening "$port"; then echo "FAILED ($what): a server still listens on $port"; failures=$((failures + 1)); fi
  done
  echo "== $what: checked $(sort -u "$work/ports-$what" | wc -l) ports"
}

for what in pass fail; do
  STUB_DOES=$what STUB_PORTS="$work/ports-$what" "$script" "$stub" "$server" "$work/out-$what" >"$work/log-$what" 2>&1
  check "$what"
done

# Stopped while a run hangs.
STUB_DOES=hang STUB_PORTS="$work/ports-stopped" "$script" "$stub" "$server" "$work/out-stopped" >"$work/log-stopped" 2>&1 &
runner=$!
for _ in $(seq 1 150); do [ -s "$work/ports-stopped" ] && break; sleep 0.1; done
kill -TERM "$runner"
wait "$runner" 2>/dev/null
check stopped
exit $failures
