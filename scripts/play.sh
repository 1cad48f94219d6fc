#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SUMIBARA_BUILD:-$here/build}"

"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target sumibara

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Sumibara needs a graphical display: no X11 or Wayland display is set (DISPLAY is empty)." >&2
  exit 1
fi
# The program finds its sounds and keeps ranking.dat in the folder it runs from.
cd "$build/bin"
exec ./sumibara
