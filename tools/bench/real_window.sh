#!/bin/sh
# Real-window figures under a private Xvfb, each beside a bare SDL2 window
# measured in the same run: start to the window shown with its first frame,
# and resident memory once it stands (the game at its title screen).
# Usage: real_window.sh GAMEDIR BAREWINDOW [RUNS]
dir=$1 bare=$2 runs=${3:-5}
work=$(mktemp -d)
. "$(dirname "$0")/../../tests/xvfb_session.sh"
start_xvfb "$work"
now_ms() { date +%s%3N; }
# Starts a program, waits until its window is viewable, then reads its
# resident memory; prints "MS KIB".
measure() {  # NAME DIR COMMAND
  name=$1 d=$2; shift 2
  t0=$(now_ms)
  (cd "$d" && SDL_AUDIODRIVER=dummy exec "$@" >/dev/null 2>&1) &
  app=$!
  until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do sleep 0.005; done
  t1=$(now_ms)
  sleep 1.5
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$app/status")
  gl=$(grep -cE 'libGL|libLLVM|swrast|_dri' "/proc/$app/maps")
  kill "$app"; wait "$app" 2>/dev/null; app=
  echo "$((t1 - t0)) $rss $gl"
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
: >"$work/game" ; : >"$work/bare"
i=0
while [ $i -lt "$runs" ]; do
  measure '^Sumibara$' "$dir" ./sumibara >>"$work/game"
  measure '^bare$' "$dir" "$bare" >>"$work/bare"
  i=$((i + 1))
done
gt=$(cut -d' ' -f1 "$work/game" | median) gm=$(cut -d' ' -f2 "$work/game" | median)
bt=$(cut -d' ' -f1 "$work/bare" | median) bm=$(cut -d' ' -f2 "$work/bare" | median)
ggl=$(cut -d' ' -f3 "$work/game" | median) bgl=$(cut -d' ' -f3 "$work/bare" | median)
echo "real window, median of $runs runs under Xvfb:"
printf 'start to first frame shown: game %d ms, bare SDL2 window %d ms (ratio %s)\n' "$gt" "$bt" \
  "$(awk "BEGIN {printf \"%.2f\", $gt / $bt}")"
printf 'resident at the title:      game %d KiB, bare SDL2 window %d KiB (ratio %s)\n' "$gm" "$bm" \
  "$(awk "BEGIN {printf \"%.2f\", $gm / $bm}")"
echo "OpenGL libraries mapped:    game $ggl, bare SDL2 window $bgl"
rm -rf "$work"
