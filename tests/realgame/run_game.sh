#!/bin/sh
# Plays the built program in a private X server with xdotool, from a clean
# folder holding only what a player gets (program, sound kit, sounds).
# Usage: run_game.sh round|whole_game|hangup_in_save PROGRAM REFERENCE BINDIR WORKDIR SRCDIR
# Exit 77: tools missing (skip).
what=$1 prog=$2 reference=$3 bindir=$4 work=$5 src=$6
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is not installed"; exit 77; }
done
x11_dir="$(cd "$(dirname "$0")/../../tools/x11" && pwd)"
. "$x11_dir/xvfb_session.sh"

rm -rf "$work" && mkdir -p "$work/game" "$work/ref" || exit 1
cp "$prog" "$bindir/libezsound.so" "$work/game/" || fail "cannot copy the program"
cp "$bindir"/*.wav "$bindir"/*.WAV "$work/game/" || fail "cannot copy the sounds"

"$reference" lines >"$work/lines.txt" || fail "no lines"
start_xvfb "$work"
# Every character the game will be typed on a key of its own, before it starts.
printf '住職小僧\n' | bind_chars "$work/lines.txt" -

# A sanitizer build's leak check cannot run in a process under strace, and
# says so with a failing exit: the hangup case traces the game.
if [ "$what" = hangup_in_save ]; then
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  export ASAN_OPTIONS
fi
# No sound card here: SDL's dummy device lets the kit start and play.
(cd "$work/game" && SDL_AUDIODRIVER=dummy exec ./sumibara >"$work/game.log" 2>&1) &
app=$!
i=0
wid=
until [ -n "$wid" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "no window named Sumibara"; sleep 0.1
  wid=$(xdotool search --name '^Sumibara$' 2>/dev/null | head -n 1)
done
focus_window "$wid"

# Keys are paced: a game slowed down by a sanitizer on a loaded machine lost
# lines and names typed without pauses (a box made as its scene is entered
# is not there yet for keys already sent).
key() { xdotool key --delay 60 "$@"; sleep 0.15; }
enter() { k=0; while [ $k -lt "${1:-1}" ]; do key Return; k=$((k + 1)); done; }
type_line() { xdotool type --delay 70 "$1"; sleep 0.05; xdotool key Return; sleep 0.1; }
shoot() { sleep 0.4; import -window "$wid" -depth 8 "ppm:$work/$1.ppm" && convert "$work/$1.ppm" "$work/$1.png" || fail "no screenshot"; }
# The window lags behind the keys on a busy machine: take pictures until one
# shows the expected frame, for several seconds.
compare() {  # SHOT REF [check_frame options]
  shot=$1 ref=$2; shift 2
  tries=0
  while :; do
    shoot "$shot"
    /usr/bin/python3 "$src/check_frame.py" "$work/$shot.ppm" "$work/$ref.ppm" "$src/../../resources" \
      "$@" >"$work/$shot.check" 2>&1 && break
    tries=$((tries + 1))
    [ $tries -ge 40 ] && { cat "$work/$shot.check"; fail "the window does not show what it should ($shot)"; }
    sleep 0.2
  done
  cat "$work/$shot.check"
}
ranking_text() { /usr/bin/python3 "$src/../ranking_text.py" "$1"; }
# Waits until ranking.dat holds the text, for a few seconds.
expect_ranking() {
  tries=0
  until [ "$(ranking_text "$work/game/ranking.dat")" = "$1" ]; do
    tries=$((tries + 1))
    [ $tries -ge 200 ] && fail "ranking.dat holds '$(ranking_text "$work/game/ranking.dat")', expected '$1'"
    sleep 0.05
  done
  echo "ranking.dat: $1"
}

enter 1   # game start
enter 1   # mode 0: the first introduction
enter 2   # the second introduction, then the round
sleep 0.3

case $what in
round)
  type_line '摩か般若波羅'
  type_line 'あ'
  "$reference" round "$work/round-ref.ppm" || fail "no reference frame"
  # The clock ticks on and the input line has a caret: both left out.
  compare round round-ref --skip 50,10,100,40 --skip 0,345,474,375 \
    --part HITAI:written --part MIGIME:wrong --part HIDARIME:current
  ;;
whole_game)
  while IFS= read -r line; do type_line "$line"; done <"$work/lines.txt"
  # 40, 41, 42, the 21 scenes of the finale and its last picture, to the ranking.
  enter 25
  sleep 0.5
  xdotool type --delay 120 '住職'
  enter 1
  today=$(date +%Y/%m/%d)
  expect_ranking "60,0,住職,$today,"

  enter 1   # back to the title
  enter 4   # a second game of mode 0
  sleep 0.3
  # Sixty empty lines: every part stays bare.
  xdotool key --delay 40 --repeat 60 Return
  sleep 0.5
  # The story of a bare body: 40 to 72 and the nickname ending, to the ranking.
  enter 12
  sleep 0.5
  xdotool type --delay 120 '小僧'
  enter 1
  expect_ranking "60,0,住職,$today,0,0,小僧,$today,"
  enter 1                # the title
  key Down; enter 1      # the ranking, only shown
  cp "$work/game/ranking.dat" "$work/ref/" || exit 1
  (cd "$work/ref" && "$reference" ranking "$work/ranking-ref.ppm") || fail "no reference ranking"
  compare ranking ranking-ref
  ;;
hangup_in_save)
  # A closed terminal while the name is being saved: the save finishes,
  # then the game ends as TERM ends it. strace holds each flush of the save
  # for two seconds, and the hangup comes inside the first.
  command -v strace >/dev/null 2>&1 || { echo "skip: strace is not installed"; exit 77; }
  xdotool key --delay 40 --repeat 60 Return   # sixty empty lines
  sleep 0.5
  enter 12   # the story of a bare body, to the name box
  sleep 0.5
  xdotool type --delay 120 'hup'
  strace -qq -tt -p "$app" -e trace=fsync -e inject=fsync:delay_enter=2000000 \
    -o "$work/strace.log" 2>"$work/strace.err" &
  tracer=$!
  i=0
  until [ "$(awk '/^TracerPid:/ { print $2 }' "/proc/$app/status" 2>/dev/null)" -gt 0 ] 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 50 ] && { kill "$tracer" 2>/dev/null; echo "skip: strace cannot attach ($(cat "$work/strace.err"))"; exit 77; }
    sleep 0.1
  done
  key Return
  sleep 0.7
  kill -HUP "$app"
  wait "$app"
  rc=$?
  app=
  wait "$tracer" 2>/dev/null
  today=$(date +%Y/%m/%d)
  [ $rc -eq 0 ] || fail "after a hangup inside the save the game ended with $rc"
  [ "$(ranking_text "$work/game/ranking.dat")" = "0,0,hup,$today," ] ||
    fail "ranking.dat holds '$(ranking_text "$work/game/ranking.dat")'"
  # The save went on after the hangup: a flush came after it.
  awk '/SIGHUP/ { hup = 1 } hup && /fsync\(/ { after = 1 } END { exit !(hup && after) }' \
    "$work/strace.log" || fail "no flush after the hangup: $(cat "$work/strace.log")"
  left=$(ls "$work/game" | grep -E '\.tmp|\.lock' || true)
  [ -z "$left" ] || fail "left behind: $left"
  echo "ok: $what"
  exit 0
  ;;
esac

kill -TERM "$app"
wait "$app"
rc=$?
app=
[ $rc -eq 0 ] || fail "the program ended with $rc"
echo "ok: $what"
exit 0
