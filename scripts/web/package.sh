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
cp "$build"/web/{index.html,page.js,sumibara.js,sumibara.wasm,sumibara.data} "$out/"
cp "$build"/web/{sumibara.png,sumibara-mozc.txt,sumibara-msime.txt} "$out/"
cp "$root/docs/release/README-web.txt" "$out/README.txt"
# Apache reads this; other hosts know .wasm already or are told in README.txt.
printf 'AddType application/wasm .wasm\nAddType application/octet-stream .data\n' >"$out/.htaccess"
(cd "$dist" && zip -q -9 -X -r sumibara-web.zip sumibara-web)
echo "$out ($(du -sh "$out" | cut -f1)), $dist/sumibara-web.zip ($(du -h "$dist/sumibara-web.zip" | cut -f1))"
