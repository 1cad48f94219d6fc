#!/bin/sh
# A real input method typing into the Windows program under Wine: Mozc under
# ibus (its XIM front end), reaching the program's window through Wine's
# XIM and IMM32. はんにゃ is typed key by key, converted with Space, the
# conversion confirmed with Enter and the line submitted with the next
# Enter; the program (wine_mozc_check.exe) judges the line against 般若.
# Runs as root: Mozc refuses root, so everything but the X server runs as an
# ordinary user with a home, session bus and Wine prefix of its own.
# Usage: mozc.sh WINBIN SRCDIR    exit 77: Mozc or ibus is not installed.
user=sumibara-wine-ime
if [ "${MOZC_INNER:-}" != 1 ]; then
  winbin=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
  for t in Xvfb xdotool dbus-daemon runuser ibus-daemon ibus gsettings /usr/lib/mozc/mozc_server \
      /usr/lib/ibus-mozc/ibus-engine-mozc; do
    command -v "$t" >/dev/null 2>&1 || [ -x "$t" ] || { echo "skip: $t is not installed"; exit 77; }
  done
  [ "$(id -u)" = 0 ] || { echo "skip: needs root to make its own user"; exit 77; }
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /bin/sh "$user" ||
    { echo "FAIL: cannot add the user $user"; exit 1; }
  work=$(mktemp -d /tmp/sumibara-wine-ime.XXXXXX) || exit 1
  mkdir -p "$work/home" "$work/run" "$work/tools" || exit 1
  cp "$winbin/wine_mozc_check.exe" "$0" "$src/tests/mozc_session.sh" "$work/tools/" || exit 1
  chown -R "$user" "$work" && chmod 755 "$work" && chmod 700 "$work/run"
  . "$src/tools/x11/xvfb_session.sh"
  start_xvfb "$work"
  trap 'stop_xvfb; rm -rf "$work"' EXIT
  runuser -u "$user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" MOZC_INNER=1 \
    sh "$work/tools/mozc.sh" "$work"
  exit $?
fi

# ---------------------------------------------------------------- as the user
work=$1 tools=$1/tools
fail() { echo "FAIL: $*"; exit 1; }
. "$tools/mozc_session.sh"
mozc_session
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all LANG=ja_JP.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
timeout 300 wineboot -i >/dev/null 2>&1
wineserver -w
mozc_framework ibus
echo 般若 >"$work/expected.txt"
(cd "$work" && XMODIFIERS=@im=$im exec timeout 120 wine "$tools/wine_mozc_check.exe" expected.txt \
  >"$work/check.log" 2>&1) &
check=$!
pids="$pids $check"
i=0
wid=
until [ -n "$wid" ]; do
  i=$((i + 1)); [ $i -gt 200 ] && fail "no window named Sumibara"; sleep 0.1
  wid=$(xdotool search --onlyvisible --name '^Sumibara$' 2>/dev/null | head -n 1)
done
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 1
key() { xdotool key --delay 120 "$@"; sleep 0.5; }
key h a n n n y a
key space
key Return
key Return
wait "$check"
rc=$?
tr -d '\r' <"$work/check.log" | grep -E '^(composition|submitted|FAIL)'
[ $rc -eq 0 ] || fail "the line typed through Mozc was not judged right (exit $rc)"
echo "ok: はんにゃ typed through Mozc and Wine's XIM, converted, judged right as 般若"
