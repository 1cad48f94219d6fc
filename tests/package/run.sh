#!/usr/bin/env bash
# The Debian package, as a player meets it: made with cpack from a built tree,
# installed with apt, started from its launcher under Xvfb, then purged, after
# which not one of its files may be left.
#
#   tests/package/run.sh [BUILD-DIR]     (default: build; root or sudo)
#   SCREENSHOT=file.png keeps the picture of the screen it took.
#
# It installs into this machine's /usr, so it refuses to run where a
# sumibara package is installed already.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work="$(mktemp -d)"
# shellcheck source=../../tools/x11/xvfb_session.sh
. "$root/tools/x11/xvfb_session.sh"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 -y -q "$@"; }
installed() { dpkg-query -W -f='${Status}' sumibara 2>/dev/null | grep -q "install ok installed"; }
done_() {
  stop_xvfb
  if [ -n "${purge_on_exit:-}" ] && installed; then apt purge sumibara >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap done_ EXIT

if installed; then
  echo "SKIP: a sumibara package is installed on this machine; this test would remove it"
  exit 0
fi

echo "== the package"
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build"
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$(ls "$work"/deb/sumibara_*.deb)"
echo "$(basename "$deb"): $(du -h "$deb" | cut -f1)"
[ "$(dpkg-deb -f "$deb" Package)" = sumibara ] || fail "the package is not named sumibara"
depends="$(dpkg-deb -f "$deb" Depends)"
for d in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libfreetype6 libfontconfig1 fonts-ipafont-mincho; do
  echo "$depends" | grep -q "\b$d\b" || fail "it does not depend on $d: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
# Its paths, and which of its folders the system had before (those stay).
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/paths"
while read -r p; do [ -e "$p" ] && echo "$p"; done <"$work/paths" >"$work/before"
grep -qx /usr/lib/sumibara "$work/before" && fail "/usr/lib/sumibara exists before the install"

echo "== apt install"
purge_on_exit=1
apt install --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt install failed"; }
installed || fail "the package is not installed after apt install"
[ "$(command -v sumibara)" = /usr/bin/sumibara ] || fail "the launcher is not on the PATH"
for f in /usr/lib/sumibara/sumibara /usr/lib/sumibara/libezsound.so; do
  [ -f "$f" ] || fail "missing: $f"
done
[ "$(ls /usr/lib/sumibara | grep -ci '\.wav$')" -eq 12 ] || fail "not the twelve sounds"
desktop=/usr/share/applications/sumibara.desktop
grep -qx "Exec=sumibara" "$desktop" || fail "the desktop entry does not start the launcher"
grep -qx "Icon=sumibara" "$desktop" || fail "the desktop entry names no icon"
[ -f /usr/share/icons/hicolor/128x128/apps/sumibara.png ] || fail "no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
echo "ok: installed; launcher, program, kit, sounds, desktop entry and icon in place"

echo "== the launcher under Xvfb"
start_xvfb "$work"
trap done_ EXIT  # start_xvfb sets its own
mkdir -p "$work/home"
HOME="$work/home" XDG_DATA_HOME= SDL_AUDIODRIVER=dummy sumibara >"$work/game.log" 2>&1 &
app=$!
i=0
until xdotool search --class sorenji >/dev/null 2>&1; do
  i=$((i + 1))
  [ $i -gt 100 ] && { cat "$work/game.log"; fail "no game window within 10 s"; }
  kill -0 "$app" 2>/dev/null || { cat "$work/game.log"; fail "the game ended: $(cat "$work/game.log")"; }
  sleep 0.1
done
sleep 1
kill -0 "$app" 2>/dev/null || fail "the game did not keep running"
import -window root "$work/screen.png"
[ -n "${SCREENSHOT:-}" ] && cp "$work/screen.png" "$SCREENSHOT"
spread="$(convert "$work/screen.png" -format '%[fx:standard_deviation]' info:)"
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || fail "the screen is blank"
[ -L "$work/home/.local/share/sumibara/gion5.wav" ] || fail "the sounds are not linked for the player"
kill "$app"
wait "$app" 2>/dev/null || true
app=
echo "ok: the game opened its window from the launcher"

echo "== apt purge"
apt purge sumibara >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt purge failed"; }
purge_on_exit=
installed && fail "still installed after the purge"
left=()
while read -r p; do
  [ -e "$p" ] || [ -L "$p" ] || continue
  grep -qx "$p" "$work/before" || left+=("$p")
done <"$work/paths"
[ ${#left[@]} -eq 0 ] || fail "left behind by the purge: ${left[*]}"
ls /var/lib/dpkg/info/sumibara.* >/dev/null 2>&1 && fail "dpkg still keeps files of it"
echo "ok: purged; none of its $(wc -l <"$work/paths") paths is left"
echo "package: all checks passed"
