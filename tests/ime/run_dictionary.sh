#!/bin/sh
# The game's dictionary through a real ibus-mozc, in the game's own window,
# in a private X server, as an ordinary user with a private home and session
# bus (Mozc refuses root).
#   install: two dictionaries of the player's own are in Mozc's file, one
#     named Sumibara, and Mozc is running; `sumibara --add-dictionary`, run
#     twice, keeps both (ours is then "Sumibara game") and the running Mozc
#     takes ours up; in a round of the second Kannon block the first
#     three lines convert at the first Space (ねんぴかんのんりき + Space gives
#     念彼観音力) and are judged right (the ranking's score is 3); the
#     player's word still converts; `--remove-dictionary` takes only ours out.
#   round: a whole round of the Heart Sutra typed key by key at 7.5 keys a
#     second (romaji, Space, the two Enters), every line converted at the
#     first Space: 60 of 60 inside its 5:00 (the finale, then the ranking's
#     score is 60).
# Every wait is on what the window shows or what a file holds.
# Usage: run_dictionary.sh install|round PROGRAM BINDIR REFERENCE LINES RESULTDIR SOURCEDIR
# Exit 77: the input method or the X tools are not installed.
mode=$1
user=sumibara-dict-$mode
hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }

if [ "${IME_INNER:-}" != 1 ]; then
  prog=$2 bindir=$3 reference=$4 lines=$5 results=$6 src=$7
  for t in Xvfb xdotool import convert dbus-daemon runuser ibus-daemon ibus gsettings \
           /usr/lib/ibus-mozc/ibus-engine-mozc /usr/lib/mozc/mozc_server; do
    command -v "$t" >/dev/null 2>&1 || [ -x "$t" ] || { echo "skip: $t is not installed"; exit 77; }
  done
  [ "$(id -u)" = 0 ] || { echo "skip: needs root to make its own user"; exit 77; }
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /bin/sh "$user" ||
    { echo "FAIL: cannot add the user $user"; exit 1; }
  rm -rf "$results" && mkdir -p "$results" || exit 1
  work=$(mktemp -d /tmp/sumibara-dict.XXXXXX) || exit 1
  mkdir -p "$work/game" "$work/home" "$work/run" "$work/refs" "$work/tools"
  cp "$prog" "$bindir/libezsound.so" "$bindir"/*.wav "$bindir"/*.WAV "$work/game/" &&
    cp "$0" "$src/tests/ime/box_shows.py" "$src/tests/ime/mozc_dictionary.py" \
      "$src/tests/realgame/check_frame.py" "$src/tests/ranking_text.py" \
      "$src/tools/mozc/measure_readings.py" "$src/tests/mozc_session.sh" "$work/tools/" || exit 1
  # The lines to type (their typed reading, a tab, the text) and what the
  # input line shows with each: the first three of the second Kannon block,
  # or the whole Heart Sutra.
  case $mode in
    install) block=2 game_mode=2 count=3 ;;
    round) block=0 game_mode=0 count=60 ;;
  esac
  "$lines" --lines $block | head -n $count >"$work/lines.tsv" || exit 1
  cut -f2 "$work/lines.tsv" >"$work/texts"
  # shellcheck disable=SC2046
  (IFS='
'; "$reference" $game_mode "$work/refs" '' '保下保下' $(cat "$work/texts")) ||
    { echo "FAIL: no reference frames"; exit 1; }
  echo "$game_mode" >"$work/mode"
  chown -R "$user" "$work" && chmod 755 "$work" && chmod 700 "$work/run"
  . "$src/tools/x11/xvfb_session.sh"
  start_xvfb "$work"
  trap 'stop_xvfb; cp "$work"/*.png "$work"/*.log "$work"/*.txt "$results/" 2>/dev/null; rm -rf "$work"' EXIT
  runuser -u "$user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" IME_INNER=1 \
    sh "$work/tools/$(basename "$0")" "$mode" "$work" &
  app=$!
  wait "$app"
  rc=$?
  app=
  exit $rc
fi

# ---------------------------------------------------------------- as the user
work=$2 tools=$2/tools
fail() { echo "FAIL ($mode): $*"; exit 1; }
. "$(dirname "$0")/mozc_session.sh"
mozc_session
dict="$XDG_CONFIG_HOME/mozc/user_dictionary.db"
py() { /usr/bin/python3 "$@"; }
wait_for() {  # TRIES WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds
  tries=$1 what=$2; shift 2
  until "$@"; do tries=$((tries - 1)); [ $tries -le 0 ] && fail "$what"; sleep 0.1; done
}

# install: two dictionaries of the player's, there before Mozc starts. round: the
# game's dictionary, added before, as a player does once.
if [ $mode = install ]; then
  py "$tools/mozc_dictionary.py" write "$dict" 私の辞書 ほげほげ 保下保下 Sumibara ふがふが 譜画譜画
else
  "$work/game/sumibara" --add-dictionary >"$work/add.txt" 2>&1 || fail "--add-dictionary: $(cat "$work/add.txt")"
fi

mozc_framework ibus

(cd "$work/game" && SDL_AUDIODRIVER=dummy SDL_IM_MODULE=ibus XMODIFIERS=@im=ibus \
  exec ./sumibara >"$work/game.log" 2>&1) &
game=$!
pids="$pids $game"
find_window() { wid=$(xdotool search --onlyvisible --name '^Sumibara$' 2>/dev/null | head -n 1); [ -n "$wid" ]; }
wait_for 100 "no window named Sumibara" find_window
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

shoot() {  # NAME: the window alone as NAME.ppm
  import -window root -depth 8 "ppm:$work/root.ppm" 2>/dev/null || return 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  convert "$work/root.ppm" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "ppm:$work/$1.ppm"
}
keep() { convert "$work/$1.ppm" "$work/$1.png"; }  # a picture for a person to look at
line_shows() {  # TEXT: the input line shows TEXT and nothing after it
  shoot line && py "$tools/box_shows.py" "$work/line.ppm" "$work/refs/box-$(hex "$1").ppm" --whole >/dev/null
}
line_gone() { shoot line && ! py "$tools/box_shows.py" "$work/line.ppm" "$work/refs/box-$(hex "$1").ppm" >/dev/null; }
round_shows() {
  shoot start && py "$tools/check_frame.py" "$work/start.ppm" "$work/refs/start.ppm" "$work" \
    --skip 50,10,100,40 --skip 0,345,474,375 >"$work/start.check" 2>&1
}
mozc_runs() {
  for p in $(pgrep -u "$(id -u)" -x mozc_server); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$HOME" && return 0
  done
  return 1
}
romaji() { py -c "import sys; sys.path.insert(0, '$tools'); import measure_readings as m; print(m.romaji(sys.argv[1]))" "$1"; }

# The title, the mode, the introduction, the round.
game_mode=$(cat "$work/mode")
xdotool key Return
i=0; while [ $i -lt "$game_mode" ]; do xdotool key Down; i=$((i + 1)); done
xdotool key --delay 150 Return Return Return
wait_for 50 "the round of mode $game_mode does not show" round_shows
wait_for 30 "the input line is not empty at the start" line_shows ''

# Mozc running, with the player's dictionary: one key starts its server.
if [ $mode = install ]; then
  xdotool key a
  wait_for 100 "Mozc's server does not start" mozc_runs
  xdotool key BackSpace
  wait_for 30 "the composition does not go" line_shows ''
  for run in 1 2; do
    "$work/game/sumibara" --add-dictionary >"$work/add.txt" 2>&1 || fail "--add-dictionary: $(cat "$work/add.txt")"
    cat "$work/add.txt"
    grep -q "running Mozc has read it again" "$work/add.txt" || fail "the running Mozc was not told"
    grep -q 'named "Sumibara" too: it is not the game.s, and is kept' "$work/add.txt" ||
      fail "the answer does not say the player's Sumibara is kept"
  done
  py "$tools/mozc_dictionary.py" list "$dict" >"$work/dictionaries.txt" || fail "Mozc's file is unreadable"
  cat "$work/dictionaries.txt"
  [ "$(cut -f1,2 "$work/dictionaries.txt" | head -n 1)" = "$(printf '私の辞書\t1')" ] ||
    fail "the player's dictionary is not kept first, whole"
  [ "$(cut -f1,2 "$work/dictionaries.txt" | sed -n 2p)" = "$(printf 'Sumibara\t1')" ] ||
    fail "the player's dictionary named Sumibara is not kept, whole"
  [ "$(grep -c "^Sumibara game	" "$work/dictionaries.txt")" = 1 ] || fail "not one dictionary Sumibara game"
fi

# Each line: its reading key by key (xdotool waits half its delay between a
# key's press and its release: 260 ms a key is 7.5 keys a second), Space, and
# the line itself must show at once; Enter confirms, Enter submits: the
# line's text leaves the input line.
start=$(date +%s)
lines_total=$(wc -l <"$work/lines.tsv")
n=0
tab=$(printf '\t')
while IFS="$tab" read -r kana text; do
  n=$((n + 1))
  wait_for 30 "line $n: the input line is not empty" line_shows ''
  xdotool type --delay 260 "$(romaji "$kana")"
  xdotool key space
  wait_for 30 "line $n: the first conversion of $kana is not $text" line_shows "$text"
  [ "$text" = 念彼観音力 ] && { shoot converted-nenpi; keep converted-nenpi; }
  [ $n -eq "$lines_total" ] && { shoot converted-last; keep converted-last; }
  xdotool key Return
  xdotool key Return
  wait_for 30 "line $n ($text) is not submitted" line_gone "$text"
done <"$work/lines.tsv"
took=$(( $(date +%s) - start ))
echo "typed $n lines through Mozc in ${took} s"
shoot typed && keep typed

if [ $mode = install ]; then
  # The player's word converts as before.
  xdotool type --delay 100 hogehoge
  xdotool key space
  wait_for 30 "the player's ほげほげ does not give 保下保下" line_shows 保下保下
  xdotool key Escape Escape
  wait_for 30 "the composition does not go" line_shows ''
fi

# On to the ranking (the empty lines that are left each judged wrong, then
# the story), where the result places; the empty name is kept as a space.
# Enter until the file holds the result, each press once the window has
# changed since the last.
today=$(date +%Y/%m/%d)
want="$n,$game_mode, ,$today,"
saved() { [ "$(py "$tools/ranking_text.py" "$work/game/ranking.dat" 2>/dev/null)" = "$want" ]; }
press_return() {
  shoot before || return 0
  xdotool key Return
  t=0
  while [ $t -lt 30 ]; do
    saved && return 0
    shoot after && ! cmp -s "$work/before.ppm" "$work/after.ppm" && return 0
    t=$((t + 1))
    sleep 0.1
  done
}
k=0
until saved; do
  k=$((k + 1))
  [ $k -gt 200 ] && fail "ranking.dat holds '$(py "$tools/ranking_text.py" "$work/game/ranking.dat" 2>&1)', not $want"
  press_return
done
echo "ranking.dat: $(py "$tools/ranking_text.py" "$work/game/ranking.dat")"
shoot ranking && keep ranking

if [ $mode = install ]; then
  "$work/game/sumibara" --remove-dictionary >"$work/remove.txt" 2>&1 || fail "--remove-dictionary: $(cat "$work/remove.txt")"
  cat "$work/remove.txt"
  py "$tools/mozc_dictionary.py" list "$dict" >"$work/after-remove.txt" || fail "Mozc's file is unreadable"
  [ "$(cat "$work/after-remove.txt")" = "$(printf '私の辞書\t1\tほげほげ=保下保下\nSumibara\t1\tふがふが=譜画譜画')" ] ||
    fail "after --remove-dictionary the file holds: $(cat "$work/after-remove.txt")"
fi
echo "ok: the game's dictionary through ibus-mozc ($mode)"
exit 0
