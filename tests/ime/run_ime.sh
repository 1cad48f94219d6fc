#!/bin/sh
# Types the first line of the Heart Sutra into the built game through Mozc,
# key by key, under ibus or fcitx5, in a private X server: converts, picks the
# candidates until the line reads 摩か般若波羅, confirms (the counter must not
# move), submits (right: the forehead written). Then leaves a composition open
# until the clock runs out and checks that it never reaches the ranking's name
# box, and that the candidate window stood at the clause being converted.
# Runs as root: Mozc refuses root, so everything but the X server runs as an
# ordinary user with a private home and session bus.
# Usage: run_ime.sh ibus|fcitx5 PROGRAM BINDIR REFERENCE FASTCLOCK RESULTDIR TESTSDIR
# Exit 77: the input method or the X tools are not installed.
fw=$1
user=sumibara-ime
hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }

if [ "${IME_INNER:-}" != 1 ]; then
  prog=$2 bindir=$3 reference=$4 fastclock=$5 results=$6 tests=$7
  need="Xvfb xdotool xwininfo import dbus-daemon runuser /usr/lib/mozc/mozc_server"
  case $fw in
    ibus) need="$need ibus-daemon ibus gsettings /usr/lib/ibus-mozc/ibus-engine-mozc" ;;
    fcitx5) need="$need fcitx5 fcitx5-remote" ;;
  esac
  for t in $need; do
    command -v "$t" >/dev/null 2>&1 || [ -x "$t" ] || { echo "skip: $t is not installed"; exit 77; }
  done
  [ "$(id -u)" = 0 ] || { echo "skip: needs root to make its own user"; exit 77; }
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /bin/sh "$user" ||
    { echo "FAIL: cannot add the user $user"; exit 1; }
  rm -rf "$results" && mkdir -p "$results" || exit 1
  # The user may not reach the build folder (a clone under /root): all it
  # needs is copied into a folder of its own, the reference frames drawn here.
  work=$(mktemp -d /tmp/sumibara-ime.XXXXXX) || exit 1
  mkdir -p "$work/game" "$work/home" "$work/run" "$work/refs" "$work/tools/resources"
  cp "$prog" "$bindir/libezsound.so" "$bindir"/*.wav "$bindir"/*.WAV "$work/game/" &&
    cp "$0" "$tests/ime/box_shows.py" "$tests/realgame/check_frame.py" "$tests/ranking_text.py" \
      "$tests/mozc_session.sh" "$tests/ime/ime_typing.sh" "$fastclock" "$work/tools/" &&
    cp "$tests/../resources/HITAI.bmp" "$work/tools/resources/" || exit 1
  for t in '' 'まかはんにゃはら' '摩' '摩か般若' '摩か般若波' '摩か般若波羅' 'ああああ'; do
    "$reference" box "$t" "$work/refs/box-$(hex "$t").ppm" || { echo "FAIL: no reference for '$t'"; exit 1; }
  done
  "$reference" first "$work/refs/first.ppm" || { echo "FAIL: no reference frame"; exit 1; }
  chown -R "$user" "$work" && chmod 755 "$work" && chmod 700 "$work/run"
  . "$tests/../tools/x11/xvfb_session.sh"
  start_xvfb "$work"
  # The pictures and logs stay in the build folder for a person to look at.
  trap 'stop_xvfb; cp "$work"/*.png "$work"/*.log "$results/" 2>/dev/null; rm -rf "$work"' EXIT
  runuser -u "$user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" IME_INNER=1 \
    sh "$work/tools/$(basename "$0")" "$fw" "$work" "$work/tools/$(basename "$fastclock")" &
  app=$!
  wait "$app"
  rc=$?
  app=
  exit $rc
fi

# ---------------------------------------------------------------- as the user
work=$2 fastclock=$3 tools=$work/tools refs=$work/refs
fail() { echo "FAIL ($fw): $*"; exit 1; }
. "$(dirname "$0")/mozc_session.sh"
mozc_session
mozc_framework "$fw"

# game.log records what the input method sent (SDL's event log): the
# composition's text, caret and selected clause.
(cd "$work/game" && SDL_EVENT_LOGGING=1 SDL_AUDIODRIVER=dummy SDL_IM_MODULE=$im XMODIFIERS=@im=$im \
  SUMIBARA_CLOCK_RATE=100 LD_PRELOAD="$fastclock" exec ./sumibara >"$work/game.log" 2>&1) &
game=$!
pids="$pids $game"
i=0
wid=
until [ -n "$wid" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "no window named Sumibara"; sleep 0.1
  wid=$(xdotool search --onlyvisible --name '^Sumibara$' 2>/dev/null | head -n 1)
done
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

. "$tools/ime_typing.sh"
ranking_text() { /usr/bin/python3 "$tools/ranking_text.py" "$1"; }

key Return Return Return Return   # title, mode 0, the introduction, the round
compare start "$work/refs/box-.ppm" --skip 50,10,100,40 --skip 0,345,474,375
if [ $fw = fcitx5 ]; then
  fcitx5-remote -o
  t=0
  until [ "$(fcitx5-remote)" = 2 ]; do t=$((t + 1)); [ $t -ge 30 ] && fail "fcitx5 does not turn Mozc on"; sleep 0.1; done
fi

# まかはんにゃはら, key by key, then the conversion.
xdotool key --delay 90 m a k a h a n n n y a h a r a
shows 'まかはんにゃはら' --whole || fail "the kana composition does not show"
key space
leaves 'まかはんにゃはら' || fail "the composition does not convert"
shoot converted
# The first clause shrunk to ま and converted.
key shift+Left; key space
pick '摩'
shows '摩か般若' || fail "the clauses after 摩 are not か般若"
# The last clause は|ら: shrink it to は and pick 波.
key Right; key Right; key Right; key shift+Left; key space
key Down
pick '摩か般若波'
shoot clause-at-ha
# Where the candidate window stands: one of the root's viewable children other
# than the game's window, just above or below the input line, its left edge
# within 60 pixels of where the list belongs.
candidate_found() {  # TEXT-BEFORE-THE-ANCHOR WHAT
  ref "$1"
  anchor=$(/usr/bin/python3 "$tools/box_shows.py" "$work/ref.ppm" "$work/ref.ppm")
  [ -z "$1" ] && anchor=3
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  scale=$((WIDTH / 474))
  ax0=$((X + anchor * scale)) line_top=$((Y + 351 * scale)) line_bottom=$((Y + 369 * scale))
  found=
  for c in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    [ "$(printf %d "$c")" = "$wid" ] && continue
    info=$(xwininfo -id "$c")
    echo "$info" | grep -q 'IsViewable' || continue
    ax=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    ay=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(echo "$info" | sed -n 's/.*Width: *//p')
    h=$(echo "$info" | sed -n 's/.*Height: *//p')
    [ "$w" -lt 20 ] && continue
    echo "window $c at $ax,$ay ${w}x$h; $2 at x $ax0, line $line_top..$line_bottom"
    dx=$((ax - ax0)); [ $dx -lt 0 ] && dx=$((-dx))
    if [ $dx -le 60 ] && { [ "$ay" -ge "$line_bottom" ] || [ $((ay + h)) -le "$line_top" ]; } &&
       [ "$ay" -le $((line_bottom + 40)) ] && [ $((ay + h)) -ge $((line_top - 40)) ]; then
      found=$c
    fi
  done
  [ -n "$found" ]
}
# Waits until the candidate window stands there.
candidate_at() {  # TEXT-BEFORE-THE-ANCHOR WHAT
  t=0
  until candidate_found "$1" "$2" >"$work/candidate.log"; do
    t=$((t + 1)); [ $t -ge 20 ] && { cat "$work/candidate.log"; fail "no candidate window at the $2"; }
    sleep 0.2
  done
  cat "$work/candidate.log"
  echo "the candidate window stands at the $2"
}
# fcitx5 puts its list at the clause being converted (は, after 摩か般若);
# Mozc's own list under ibus stays where the composition began.
case $fw in
  fcitx5) candidate_at '摩か般若' clause ;;
  ibus) candidate_at '' "composition's start" ;;
esac

key Right; key space
pick '摩か般若波羅' --whole
shoot composition-done
# Enter confirms the conversion: the line is typed, not yet submitted.
key Return
shows '摩か般若波羅' --whole || fail "the confirmed line does not show"
compare confirmed "$work/refs/box-.ppm" --skip 50,10,100,40 --skip 0,345,474,375
# Enter submits: right, the counter at 1 and the forehead written.
key Return
compare submitted "$work/refs/first.ppm" --skip 50,10,100,40 --skip 0,345,474,375 --part HITAI:written

# Text committed in front of a composition moves its list along: ああああ,
# then らまかはんにゃ converted and its list opened.
xdotool key --delay 90 a a a a Return
shows 'ああああ' --whole || fail "the committed kana do not show"
xdotool key --delay 90 r a m a k a h a n n n y a
key space
key Down   # the list opens
shoot open-at-timeout
candidate_at 'ああああ' "composition after the committed text"
# That composition, left open when the clock runs out, never reaches the
# name box.
kill -USR1 "$game"   # the clock now runs a hundred times as fast
# The round is over when the story's black screen is up (the round's
# backgrounds are never black at the top left).
story_shows() {
  grab story && /usr/bin/python3 -c "
import sys; sys.path.insert(0, '$tools'); import check_frame
f = check_frame.Frame(sys.argv[1])
sys.exit(0 if all(f.at(x, y) == (0, 0, 0) for x in range(0, 100, 5) for y in range(0, 40, 5)) else 1)" "$work/story.ppm"
}
t=0
until story_shows; do t=$((t + 1)); [ $t -ge 200 ] && fail "the round does not end"; sleep 0.1; done
kill -USR2 "$game"
shoot round-over
# The story to the ranking, where a first result places; an empty name is
# kept as one space.
# The story's scenes each take their Enter: one a quarter second.
xdotool key --delay 250 Return Return Return Return Return Return Return Return Return Return Return Return
sleep 0.5
# The caret blinks: one of three pictures shows it in the empty name box.
for n in 1 2 3; do shoot namebox-$n; sleep 0.35; done
key Return
today=$(date +%Y/%m/%d)
t=0
until [ "$(ranking_text "$work/game/ranking.dat")" = "1,0, ,$today," ]; do
  t=$((t + 1))
  [ $t -ge 20 ] && fail "ranking.dat holds '$(ranking_text "$work/game/ranking.dat")', expected an empty name"
  sleep 0.25
done
echo "ranking.dat: $(ranking_text "$work/game/ranking.dat")"
echo "ok: typed through Mozc under $fw"
exit 0
