#!/bin/sh
# Real-window figures under a private Xvfb: the game beside the floor, a bare
# SDL2 window that draws as the game does (bench_bare_window), run by turns
# in the same X server. Per run:
#  - start to the first frame visible: from the start of the program until
#    the X server holds pixels of the frame (frame_probe reads them back);
#  - resident memory (RSS and PSS, from smaps_rollup) at the title, in a
#    round (after its first line) and in the finale (its last picture, after
#    a whole game typed right);
#  - key to frame: Return on the round's first line, typed right, until the
#    judged frame is in the window; for the bare window, Return until its
#    new colour is.
# Prints min/median/max of each and the ratios of the medians.
# Usage: real_window.sh BUILDDIR [RUNS [GAMEDIR]]   (RUNS at least 7; default
# 7; GAMEDIR: the game's folder, BUILDDIR/bin unless given, to measure another
# build of it with this build's tools)
build=$(cd "$1" && pwd) runs=${2:-7}
gamedir=$(cd "${3:-$build/bin}" && pwd)
[ "$runs" -ge 7 ] 2>/dev/null || { echo "usage: real_window.sh BUILDDIR [RUNS >= 7]"; exit 2; }
probe=$build/tools/bench/bench_frame_probe bare=$build/tools/bench/bench_bare_window
reference=$build/tests/realgame/realgame_reference
for f in "$probe" "$bare" "$reference" "$gamedir/sumibara"; do
  [ -x "$f" ] || { echo "missing $f (build first; the probe needs libxtst-dev)"; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/../x11/xvfb_session.sh"
start_xvfb "$work"
# A session bus, as a desktop has: without one, SDL's start in both programs
# would launch a bus of its own through the X server, which costs a varying
# 5 to 15 ms.
bus_pid=
if command -v dbus-daemon >/dev/null 2>&1; then
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" &&
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus") && export DBUS_SESSION_BUS_ADDRESS &&
    bus_pid=$(cat "$work/bus.pid")
fi
cleanup() {
  [ -f "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  stop_xvfb; rm -rf "$work"
}
trap cleanup EXIT

# What the window must show, drawn on the headless backend.
"$reference" lines >"$work/lines.txt" || fail "no lines"
first=$(head -n 1 "$work/lines.txt")
"$reference" title "$work/title.ppm" && "$reference" box '' "$work/round0.ppm" &&
  "$reference" box "$first" "$work/typed.ppm" && "$reference" first "$work/judged.ppm" ||
  fail "no reference frames"
points() { /usr/bin/python3 "$here/points.py" "$@" 2 || fail "no points"; }
title_pts=$(points "$work/title.ppm" black)
round_pts=$(points "$work/round0.ppm" "$work/title.ppm")
judged_pts=$(points "$work/judged.ppm" "$work/typed.ppm")
# The bare window's new colour is read at the game's points, so that both
# programs pay the probe the same number of reads per look.
bare_pts=$(echo "$judged_pts" | sed 's/,[0-9a-f]*;/,ff0000;/g; s/,[0-9a-f]*$/,ff0000/')
/usr/bin/python3 "$here/../x11/x_bind_chars.py" "$work/lines.txt" || fail "cannot bind the characters to keys"

# KiB of resident memory: "RSS PSS".
memory() { awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} END {print r, p}' "/proc/$1/smaps_rollup"; }
# Until the process is gone or a zombie (nobody here may reap it).
stop() {
  kill "$1"
  while [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; do sleep 0.02; done
  rm -f "$work/pid"
}

mkdir -p "$work/game"
cp "$gamedir/sumibara" "$gamedir/libezsound.so" "$gamedir"/*.wav "$gamedir"/*.WAV \
  "$work/game/" 2>/dev/null
: >"$work/game.txt"
: >"$work/bare.txt"
i=0
while [ $i -lt "$runs" ]; do
  rm -f "$work/game/ranking.dat"
  # The game: start, title, the round's first line, a whole game to the finale.
  start=$(cd "$work/game" && SDL_AUDIODRIVER=dummy "$probe" start Sumibara "$title_pts" \
    "$work/pid" -- ./sumibara) || fail "the game never showed its title"
  pid=$(cat "$work/pid")
  sleep 1
  title=$(memory "$pid")
  xdotool key --delay 150 Return Return Return
  "$probe" key Sumibara "$round_pts" Return >/dev/null || fail "no round"
  sleep 0.3
  xdotool type --delay 20 "$first"
  sleep 0.5
  key=$("$probe" key Sumibara "$judged_pts" Return) || fail "no judged frame"
  sleep 0.5
  round=$(memory "$pid")
  tail -n +2 "$work/lines.txt" | while IFS= read -r line; do
    xdotool type --delay 15 "$line"
    xdotool key Return
    sleep 0.05
  done
  sleep 0.5
  # 40, 41, 42, the 21 scenes of the finale: its last picture.
  xdotool key --delay 100 --repeat 24 Return
  sleep 1
  finale=$(memory "$pid")
  stop "$pid"
  echo "$start $key $title $round $finale" >>"$work/game.txt"

  # The floor.
  start=$("$probe" start bare "474,375,ffffff" "$work/pid" -- "$bare") ||
    fail "the bare window never showed its frame"
  pid=$(cat "$work/pid")
  sleep 1
  mem=$(memory "$pid")
  key=$("$probe" key bare "$bare_pts" Return) || fail "the bare window never turned red"
  stop "$pid"
  echo "$start $key $mem $mem $mem" >>"$work/bare.txt"
  i=$((i + 1))
done

# Columns: 1 start, 2 key, 3/4 title RSS/PSS, 5/6 round, 7/8 finale.
stats() {  # FILE COLUMN: "min median max"
  cut -d' ' -f"$2" "$1" | sort -g | awk '{v[NR] = $1} END {print v[1], v[int((NR + 1) / 2)], v[NR]}'
}
median() { stats "$1" "$2" | cut -d' ' -f2; }
row() {  # LABEL COLUMN UNIT(ms|MiB)
  g=$(stats "$work/game.txt" "$2") b=$(stats "$work/bare.txt" "$2")
  awk -v l="$1" -v g="$g" -v b="$b" -v u="$3" 'BEGIN {
    split(g, G, " "); split(b, B, " "); d = u == "MiB" ? 1024 : 1
    printf "| %s | %.1f / %.1f / %.1f %s | %.1f / %.1f / %.1f %s | %.2f |\n", l,
      G[1] / d, G[2] / d, G[3] / d, u, B[1] / d, B[2] / d, B[3] / d, u, G[2] / B[2] }'
}
echo "Real window under Xvfb, $runs runs each, by turns (min / median / max; ratio of the medians):"
echo
echo "| | game | bare surface window | ratio |"
echo "|---|---|---|---|"
row "start to the first frame visible" 1 ms
row "resident at the title (RSS)" 3 MiB
row "resident at the title (PSS)" 4 MiB
row "resident in a round (RSS)" 5 MiB
row "resident in a round (PSS)" 6 MiB
row "resident in the finale (RSS)" 7 MiB
row "resident in the finale (PSS)" 8 MiB
row "Return to the judged frame (bare: to a new colour)" 2 ms
awk -v g="$(median "$work/game.txt" 3)" -v b="$(median "$work/bare.txt" 3)" \
  'BEGIN {printf "\nresident at the title above the bare window: %.1f MiB (RSS)\n", (g - b) / 1024}'
