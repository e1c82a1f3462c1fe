#!/usr/bin/env bash
# The installed game: `cmake --install` lays out the executable, desktop entry, icons, metainfo
# and manual page (each validated); cpack builds the .deb (dependencies, lintian without
# errors); the .deb unpacked into a temporary root starts headless to player entry, far from
# the checkout, with its sprites and translations from inside the executable.
#
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli node; do
  if ! command -v "$tool" >/dev/null; then
    echo "package_test: $tool is missing (scripts/deps installs it); skipped"
    exit 77
  fi
done

work=$(mktemp -d /tmp/whovote-package.XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package_test: $*" >&2
  exit 1
}

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
p=$work/prefix
for f in bin/whovote games/whovote share/applications/org.whovote.Whovote.desktop \
  share/metainfo/org.whovote.Whovote.metainfo.xml share/man/man6/whovote.6.gz \
  share/icons/hicolor/scalable/apps/whovote.svg share/icons/hicolor/48x48/apps/whovote.png \
  share/icons/hicolor/256x256/apps/whovote.png share/doc/whovote/copyright; do
  [ -e "$p/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$p/share/applications/org.whovote.Whovote.desktop" || fail "desktop entry"
grep -q '^MimeType=x-scheme-handler/whovote;$' "$p/share/applications/org.whovote.Whovote.desktop" ||
  fail "the desktop entry does not open whovote: links"
appstreamcli validate --no-net "$p/share/metainfo/org.whovote.Whovote.metainfo.xml" >/dev/null || fail "metainfo"
zcat "$p/share/man/man6/whovote.6.gz" | grep -q 'join\\fR <LINK>' || fail "the manual page lacks --join"
if zcat "$p/share/man/man6/whovote.6.gz" | grep -q "$build"; then fail "the manual page names the build folder"; fi

echo "== cpack"
cpack -G DEB -B "$work/cpack" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$work"/cpack/whovote_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6gui6 libqt6svg6 libqrencode4 fonts-quicksand fonts-noto-color-emoji; do
  case "$depends" in *"$d"*) ;; *) fail "Depends lacks $d: $depends" ;; esac
done
echo "== lintian"
lint=0
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || lint=$?
grep -v 'root privileges' "$work/lintian.txt" || true
[ "$lint" = 0 ] || fail "lintian reports errors"

echo "== the unpacked package, far from the checkout"
root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin/whovote
if grep -q -a -F "$source/assets" "$bin"; then fail "the executable names the checkout's assets"; fi
home=$work/home
mkdir -p "$home"
# Start-up registers the device: the reference server answers, on a free port.
node "$source/server" --port 0 --data-dir "$work/server-data" >"$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.2
done
[ -n "$port" ] || { cat "$work/server.log" >&2; fail "the reference server did not start"; }
out=$work/out.jsonl
err=$work/err.log
# From a folder of its own with a home of its own; `timeout` ends it if it hangs.
(
  cd "$work"
  printf '%s\n' \
    '{"id":1,"cmd":"wait","view":"EnterPlayerView","timeout":90}' \
    '{"id":2,"cmd":"find","path":"EnterPlayerView/txtInformation"}' \
    '{"id":3,"cmd":"screenshot","file":"'"$work"'/entry.png"}' \
    '{"id":4,"cmd":"quit"}' |
    timeout --kill-after=10 180 env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work" \
      QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 \
      "$bin" --headless --automation --profile package --lang en \
      --api-url "http://127.0.0.1:$port/api/v1" --socket-url "http://127.0.0.1:$port" >"$out" 2>"$err"
) || { cat "$out" "$err" >&2; fail "the game did not run to the end of its requests"; }
grep -q '"id":1,"ok":true' "$out" || { cat "$out" "$err" >&2; fail "the game did not reach player entry"; }
grep -q "Add a photo and your name" "$out" || { cat "$out" >&2; fail "the texts are not translated"; }
grep -q '"id":3,"ok":true' "$out" || fail "no screenshot"
if grep -E "sprite not found|missing sound|No translations" "$err"; then fail "assets missing"; fi
echo "package_test: ok"
