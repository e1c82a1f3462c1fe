#!/usr/bin/env bash
# Every state of the PIN screen and the lobby at both phone sizes, in English and Finnish, with
# a 20-character name and a name with emoji, as PNGs in the output folder.
#
#   room_screens.sh <room_screens binary> <output folder> [scene ...]
set -u
bin=$1
out=$2
shift 2
mkdir -p "$out"
scenes=("$@")
[ ${#scenes[@]} -eq 0 ] && scenes=(pin-join pin-typed pin-wrong pin-host-loader pin-host-reveal lobby-host lobby-host-ready lobby-join lobby-full lobby-kick lobby-new-host)
fail=0
for scene in "${scenes[@]}"; do
  for size in tall short; do
    for lang in en fi; do
      case $size in
        tall) geometry=(--screen 1284x2778) ;;
        short) geometry=(--screen 1080x1920 --safe-area 0,96,0,64) ;;
      esac
      name="Ada"
      [ "$lang" = fi ] && name="Maximiliana Kuusisto"
      [ "$size" = short ] && [ "$lang" = en ] && name="Zoë 🦄🎉 Party"
      file="$out/$scene-$size-$lang.png"
      if ! WHOVOTE_SHOT_OUT="$file" WHOVOTE_SHOT_SCENE="$scene" WHOVOTE_SHOT_NAME="$name" \
        "$bin" --headless --profile room-screens --lang "$lang" "${geometry[@]}" >/dev/null 2>&1; then
        echo "failed: $file" >&2
        fail=1
      fi
    done
  done
done
exit $fail
