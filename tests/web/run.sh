#!/usr/bin/env bash
# The browser build's tests in headless Chromium, headless Firefox ESR and
# WebKit (as CI runs them): builds the browser version
# (scripts/web/build.sh), the headless reference frames with the desktop
# build in NATIVE_BUILD (default build/), installs the browsers and
# puppeteer-core (npm) when missing, and runs tests/web/*.test.mjs with
# node's test runner, then tests/web/mozc.sh (a real Mozc typing into a
# Chromium window and a Firefox window). Usage: run.sh [NATIVE_BUILD]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
native="$(mkdir -p "${1:-$here/build}" && cd "${1:-$here/build}" && pwd)"
web="${SUMIBARA_WEB_BUILD:-$here/build-web}"
jobs="${SUMIBARA_JOBS:-8}"

bash "$here/scripts/web/build.sh" "$web"
missing=()
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
# Firefox ESR sounds only through a sound server: a private PulseAudio with
# a null sink, recorded with parec. WebKit: WebKitWebDriver with MiniBrowser.
for p in firefox-esr pulseaudio pulseaudio-utils webkit2gtk-driver; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The real Mozc test: Chromium's window on a private X server, typed through
# ibus (its GTK 3 module) and Mozc.
for p in xvfb xdotool x11-utils imagemagick dbus ibus ibus-gtk3 ibus-mozc mozc-server \
         libglib2.0-bin dconf-gsettings-backend passwd; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The machine's node may bring its own npm (a repackaged nodejs conflicts
# with Debian's npm package).
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi
npm_dir="$web/npm"
if [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
  mkdir -p "$npm_dir"
  (cd "$npm_dir" && npm install --no-audit --no-fund --silent puppeteer-core@24) >/dev/null
fi

if [ ! -f "$native/CMakeCache.txt" ]; then
  bash "$here/scripts/install-deps.sh"
  cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=Release -DSUMIBARA_WERROR=ON >/dev/null
fi
cmake --build "$native" -j"$jobs" --target web_reference ezsound_recorder >/dev/null
ref="$web/reference"
rm -rf "$ref" "$ref-work" && mkdir -p "$ref" "$ref-work"
(cd "$ref-work" && "$native/tests/web/web_reference" "$ref" 住職)

cd "$here/tests/web"
status=0
NODE_PATH="$npm_dir/node_modules" SUMIBARA_WEB_DIR="$web/web" SUMIBARA_WEB_REF="$ref" \
  SUMIBARA_SOUNDS_DIR="$web/files" node --test --test-concurrency=1 ./*.test.mjs || status=1
for how in editcontext input firefox webkit; do
  echo "== the page typed through Mozc under ibus, in a browser's window ($how)"
  rc=0
  sh "$here/tests/web/mozc.sh" "$web/web" "$ref" "$npm_dir/node_modules" $how || rc=$?
  # Once more before it fails: X key events race a loaded machine, as in the
  # desktop's real-window tests.
  if [ $rc -ne 0 ] && [ $rc -ne 77 ]; then
    echo "the Mozc test failed; once more"
    rc=0
    sh "$here/tests/web/mozc.sh" "$web/web" "$ref" "$npm_dir/node_modules" $how || rc=$?
  fi
  [ $rc -eq 0 ] || [ $rc -eq 77 ] || status=1
done
exit $status
