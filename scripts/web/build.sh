#!/usr/bin/env bash
# Builds the browser version into build-web/web/ (index.html, page.js,
# sumibara.js, .wasm, .data), installing what is missing first: Debian's
# emscripten, node, IPAMincho and fonttools to cut it, the Opus encoder for
# the music; FreeType from
# Debian's source package. Usage: build.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${SUMIBARA_WEB_BUILD:-$here/build-web}}"
jobs="${SUMIBARA_JOBS:-8}"

packages=(emscripten cmake make g++ dpkg-dev fonts-ipafont-mincho opus-tools fonttools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's emscripten finds its JavaScript helpers (acorn) only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
bash "$here/scripts/web/freetype.sh" "$build/freetype"
emcmake cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSUMIBARA_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"
echo "built: $build/web/"
