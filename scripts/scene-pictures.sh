#!/usr/bin/env bash
# Plays scripted games on the headless backend and writes a PNG of every
# screen to OUTDIR (default build/scenes); with --readme it also refreshes the
# few shown in the README (docs/screens/).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SUMIBARA_BUILD:-$here/build}"
out="$build/scenes"
readme=0
for a in "$@"; do
  case $a in
    --readme) readme=1 ;;
    *) out=$a ;;
  esac
done
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target scenepics
rm -rf "$out"
"$build/tools/scenepics/scenepics" "$out"
if [ $readme -eq 1 ]; then
  mkdir -p "$here/docs/screens"
  for name in title-item0 modemenu-item0 round-mode0-start round-mode0-part11 \
              round-mode4-start nickname-scene70 ending-earless finale-scene169 ranking-full \
              round-readings-block0-line7 round-readings-block3-line1 round-back-part14 \
              round-back-part38; do
    cp "$out/$name.png" "$here/docs/screens/$name.png"
  done
fi
