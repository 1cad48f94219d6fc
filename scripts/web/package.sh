#!/usr/bin/env bash
# The browser version as a player's host gets it: DIST/sumibara-web/ (static
# files to serve as they are) and DIST/sumibara-web.zip of that folder.
# Usage: package.sh DIST   (scripts/package.sh --web calls it)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dist="$(mkdir -p "$1" && cd "$1" && pwd)"
build="${SUMIBARA_WEB_BUILD:-$root/build-web}"
bash "$root/scripts/web/build.sh" "$build"
command -v zip >/dev/null 2>&1 || {
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends zip
}
out="$dist/sumibara-web"
rm -rf "$out" "$dist/sumibara-web.zip"
mkdir -p "$out"
mkdir -p "$out/fonts" "$out/music"
cp "$build"/web/{index.html,page.js,loader.js,sw.js,sumibara.js,sumibara.wasm,sumibara.data,late.bin} "$out/"
cp "$build"/web/fonts/ipam-rest.ttf "$out/fonts/"
cp "$build"/web/music/*.opus "$out/music/"
cp "$build"/web/{sumibara.png,sumibara-mozc.txt,sumibara-msime.txt} "$out/"
cp "$root/docs/release/README-web.txt" "$out/README.txt"
# Apache reads this; other hosts know .wasm already or are told in README.txt.
# The host compresses as it does any file (the .gz/.br copies the build
# makes for serve.mjs are not shipped).
printf 'AddType application/wasm .wasm\nAddType application/octet-stream .data .bin\nAddType font/ttf .ttf\nAddType audio/ogg .opus\n' >"$out/.htaccess"
(cd "$dist" && zip -q -9 -X -r sumibara-web.zip sumibara-web)
echo "$out ($(du -sh "$out" | cut -f1)), $dist/sumibara-web.zip ($(du -h "$dist/sumibara-web.zip" | cut -f1))"
