#!/bin/bash
# The Windows program's real-window figures under Wine, in a private Xvfb and
# a fresh Wine prefix, beside its floor: a bare Win32 window of the game's
# client size and style that paints with StretchDIBits as the game does
# (bench_bare_window.exe), run by turns. Per run: start to the first frame
# visible (frame_probe reads the pixels back from the X server), the
# program's resident memory at the title (RSS and PSS of its process, Wine's
# shared server not counted), Return at the title until the mode menu is in
# the window, and Return on the round's first line, typed right, until the
# judged frame is (for the bare window, both until its new colour is). The recording
# kit stands in for the DirectSound kit: this X server has no sound device,
# and the game would first ask the player about it.
# Prints min/median/max of each and the ratios of the medians.
# Usage: wine_window.sh WINBUILD LINUXBUILD [RUNS]   (RUNS at least 7; WINBUILD
# from scripts/build-windows.sh --test, LINUXBUILD holds the frame probe and
# the round's lines, realgame_reference)
set -uo pipefail
winbin=$(cd "$1/bin" && pwd) recorder=$(cd "$1/recorder" && pwd) runs=${3:-7}
probe=$(cd "$2" && pwd)/tools/bench/bench_frame_probe
lines=$(cd "$2" && pwd)/tests/realgame/realgame_reference
[ "$runs" -ge 7 ] 2>/dev/null || { echo "usage: wine_window.sh WINBUILD LINUXBUILD [RUNS >= 7]"; exit 2; }
for f in "$probe" "$lines" "$winbin/sumibara.exe" "$winbin/bench_bare_window.exe" "$winbin/wine_reference.exe"; do
  [ -e "$f" ] || { echo "missing $f"; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEARCH=win32 LANG=ja_JP.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
. "$here/../x11/xvfb_session.sh"
cleanup() { [ -f "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null; wineserver -k 2>/dev/null; stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT
trap "exit 1" INT TERM
timeout 300 wineboot -i >/dev/null 2>&1
wineserver -w
subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
wine reg add "$subst" /v "ＭＳ 明朝" /t REG_SZ /d IPAMincho /f >/dev/null 2>&1
wineserver -w
start_xvfb "$work"
# One server for every run, as on a Windows machine that is already up.
wineserver -p

mkdir -p "$work/game" "$work/ref"
cp "$winbin/sumibara.exe" "$winbin"/*.wav "$winbin"/*.WAV "$recorder/EZSOUND.DLL" "$work/game/"
cp "$recorder/EZSOUND.DLL" "$work/ref/"
"$lines" lines | head -n 1 >"$work/first.txt" || fail "no lines"
first=$(cat "$work/first.txt")
(cd "$work/ref" && wine "$winbin/wine_reference.exe" title "$work/title.ppm" &&
  wine "$winbin/wine_reference.exe" menu "$work/menu.ppm" &&
  wine "$winbin/wine_reference.exe" box '' "$work/round0.ppm" &&
  wine "$winbin/wine_reference.exe" box "$first" "$work/typed.ppm" &&
  wine "$winbin/wine_reference.exe" first "$work/judged.ppm") >/dev/null 2>&1 ||
  fail "no reference frames"
points() { /usr/bin/python3 "$here/points.py" "$@" 2 || fail "no points"; }
title_pts=$(points "$work/title.ppm" black)
menu_pts=$(points "$work/menu.ppm" "$work/title.ppm")
round_pts=$(points "$work/round0.ppm" "$work/title.ppm")
judged_pts=$(points "$work/judged.ppm" "$work/typed.ppm")
# The bare window's new colour is read at the game's points, so that both
# programs pay the probe the same number of reads per look.
bare_pts=$(echo "$judged_pts" | sed 's/,[0-9a-f]*;/,ff0000;/g; s/,[0-9a-f]*$/,ff0000/')
# Wine looks each typed character up on a key of its own: the line's are
# bound before the first run.
/usr/bin/python3 "$here/../x11/x_bind_chars.py" "$work/first.txt" || fail "cannot bind the characters to keys"

memory() { awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} END {print r, p}' "/proc/$1/smaps_rollup"; }
# Until the process is gone or a zombie (nobody here may reap it).
stop() {
  kill "$1"
  while [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; do sleep 0.02; done
  rm -f "$work/pid"
}
: >"$work/game.txt"
: >"$work/bare.txt"
run=0
while [ $run -lt "$runs" ]; do
  start=$(cd "$work/game" && "$probe" start Sumibara "$title_pts" "$work/pid" -- wine sumibara.exe) ||
    fail "the game never showed its title"
  pid=$(cat "$work/pid")
  sleep 1.5
  mem=$(memory "$pid")
  focus_window "$(xdotool search --name '^Sumibara$' | head -n 1)"
  key=$("$probe" key Sumibara "$menu_pts" Return) || fail "no mode menu"
  # Mode 0, its two introductions, then the round's first line.
  xdotool key --delay 300 Return Return
  "$probe" key Sumibara "$round_pts" Return >/dev/null || fail "no round"
  sleep 0.5
  xdotool type --delay 110 "$first"
  sleep 0.8
  judged=$("$probe" key Sumibara "$judged_pts" Return) || fail "no judged frame"
  stop "$pid"
  echo "$start $key $mem $judged" >>"$work/game.txt"
  echo "run $((run + 1)) game: $start ms, Return $key ms, RSS/PSS $mem KiB, judged $judged ms" >&2

  start=$("$probe" start bare "474,375,ffffff" "$work/pid" -- wine "$winbin/bench_bare_window.exe") ||
    fail "the bare window never showed its frame"
  pid=$(cat "$work/pid")
  sleep 1.5
  mem=$(memory "$pid")
  focus_window "$(xdotool search --name '^bare$' | head -n 1)"
  key=$("$probe" key bare "$bare_pts" Return) || fail "the bare window never turned red"
  stop "$pid"
  echo "$start $key $mem $key" >>"$work/bare.txt"
  echo "run $((run + 1)) bare: $start ms, Return $key ms, RSS/PSS $mem KiB" >&2
  run=$((run + 1))
done

stats() {  # FILE COLUMN: "min median max"
  cut -d' ' -f"$2" "$1" | sort -g | awk '{v[NR] = $1} END {print v[1], v[int((NR + 1) / 2)], v[NR]}'
}
row() {  # LABEL COLUMN UNIT(ms|MiB)
  g=$(stats "$work/game.txt" "$2") b=$(stats "$work/bare.txt" "$2")
  awk -v l="$1" -v g="$g" -v b="$b" -v u="$3" 'BEGIN {
    split(g, G, " "); split(b, B, " "); d = u == "MiB" ? 1024 : 1
    printf "| %s | %.1f / %.1f / %.1f %s | %.1f / %.1f / %.1f %s | %.2f |\n", l,
      G[1] / d, G[2] / d, G[3] / d, u, B[1] / d, B[2] / d, B[3] / d, u, G[2] / B[2] }'
}
echo "Windows program under Wine, $runs runs each, by turns (min / median / max; ratio of the medians):"
echo
echo "| | game | bare Win32 window | ratio |"
echo "|---|---|---|---|"
row "start to the first frame visible" 1 ms
row "resident at the title (RSS)" 3 MiB
row "resident at the title (PSS)" 4 MiB
row "Return at the title to the mode menu (bare: to a new colour)" 2 ms
row "Return to the judged frame (bare: to a new colour)" 5 ms
