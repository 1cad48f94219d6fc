#!/bin/sh
# Plays the Windows program under Wine in a private X server with xdotool,
# from a clean folder holding what a Windows player gets, started in another
# folder (as a shortcut or a command prompt may start it): the title, the
# mode menu, a judged round, a whole game to the ranking with a Japanese
# name, saved in the player's %APPDATA%\Sumibara.
# The window is compared with the same moments drawn on the headless backend
# built for Windows; ranking.dat must hold exactly the bytes the Linux build
# writes for the same table.
# Usage: play.sh WINBIN WORKDIR SRCDIR SHOTDIR   (Wine's prefix set up already)
winbin=$(cd "$1" && pwd) work=$2 src=$(cd "$3" && pwd) shots=$4
x11_dir="$src/tools/x11"
. "$x11_dir/xvfb_session.sh"
rm -rf "$work" && mkdir -p "$work/game" "$work/ref" "$work/elsewhere" "$shots" || exit 1
cp "$winbin/sumibara.exe" "$winbin"/*.wav "$winbin"/*.WAV "$work/game/" || fail "cannot copy the program"
# The DirectSound kit when it is built; without it the game says so and runs silent.
[ -f "$winbin/EZSOUND.DLL" ] && cp "$winbin/EZSOUND.DLL" "$work/game/"
check="$src/tests/realgame/check_frame.py"
ref() { (cd "$work/ref" && wine "$winbin/wine_reference.exe" "$@") >/dev/null 2>&1; }

(cd "$work/ref" && wine "$winbin/wine_reference.exe" lines 2>/dev/null | tr -d '\r') >"$work/lines.txt"
[ -s "$work/lines.txt" ] || fail "no lines"
total=$(wc -l <"$work/lines.txt")

# The session the reference began has no display: it ends before the game
# begins one that has.
wineserver -w
start_xvfb "$work"
# The player's ranking folder, whatever folder the program is in (asked
# with the display set: the first program of a Wine session decides it).
mine="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null | tr -d '\r')/Sumibara"
rm -rf "$mine"
(cd "$work/elsewhere" && exec wine "$work/game/sumibara.exe" >"$work/game.log" 2>&1) &
app=$!

# A message box may come first (no kit, or no sound device: the system's
# default caption): picture it and answer it; then the main window.
wid=
i=0
boxes=0
answered=
while [ -z "$wid" ]; do
  i=$((i + 1)); [ $i -gt 300 ] && fail "no window named Sumibara"
  sleep 0.1
  wid=$(xdotool search --onlyvisible --name '^Sumibara$' 2>/dev/null | head -n 1)
  [ -n "$wid" ] && break
  box=$(xdotool search --onlyvisible --name '^(エラー|Error)$' 2>/dev/null | head -n 1)
  if [ -n "$box" ] && [ "$box" != "$answered" ]; then
    sleep 0.5
    import -window root -depth 8 "$shots/wine-message-box.png"
    boxes=$((boxes + 1)); [ $boxes -gt 3 ] && fail "message boxes do not go away"
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
    answered=$box
  fi
done
echo "message boxes answered: $boxes"
# The client area is 474 x 375 at a whole-number scale, and the window has
# the program's icon.
geom=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }')
w=${geom%x*} h=${geom#*x}
[ $((w % 474)) -eq 0 ] && [ $((h % 375)) -eq 0 ] && [ $((w / 474)) -eq $((h / 375)) ] ||
  fail "the client area is $geom, not 474x375 at a whole scale"
echo "client area: $geom (scale $((w / 474)))"
xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (32 x 32)' || fail "the window has no 32x32 icon"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.8

key() { xdotool key --delay 60 "$@"; sleep 0.2; }
enter() { k=0; while [ $k -lt "${1:-1}" ]; do key Return; k=$((k + 1)); done; }
# Wine looks a key's character up again when the program translates the key,
# and has only a few dozen key codes for keys it does not know: so the
# characters of a text are bound to keys just before it is typed, and the
# next text waits until the program has taken this one.
bind_text() { printf '%s\n' "$1" | bind_chars; }
# Waits until the round's input line is empty again, as in the first frame.
line_taken() {
  tries=0
  until import -window "$wid" -depth 8 "ppm:$work/line.ppm" 2>/dev/null &&
    /usr/bin/python3 "$check" "$work/line.ppm" "$work/ref/first.ppm" "$src/resources" \
      --only 8,347,472,373 >/dev/null 2>&1; do
    tries=$((tries + 1)); [ $tries -ge 60 ] && fail "the input line still holds a line: $1"
    sleep 0.25
  done
}
type_line() { bind_text "$1"; xdotool type --delay 110 "$1"; sleep 0.2; xdotool key Return; }
shoot() { sleep 0.4; import -window "$wid" -depth 8 "ppm:$work/$1.ppm" && convert "$work/$1.ppm" "$shots/wine-$1.png" || fail "no screenshot"; }
compare() {  # SHOT REF [check_frame options]
  shot=$1 refppm=$2; shift 2
  tries=0
  while :; do
    shoot "$shot"
    /usr/bin/python3 "$check" "$work/$shot.ppm" "$work/ref/$refppm" "$src/resources" "$@" \
      >"$work/$shot.check" 2>&1 && break
    tries=$((tries + 1))
    [ $tries -ge 12 ] && { cat "$work/$shot.check"; fail "the window does not show what it should ($shot)"; }
    sleep 0.5
  done
  cat "$work/$shot.check"
}
ranking_text() { /usr/bin/python3 "$src/tests/ranking_text.py" "$1"; }

ref first first.ppm || fail "no reference frame"

shoot title
enter 1   # game start: the mode menu
shoot menu
enter 1   # mode 0: the first introduction
enter 2   # the second introduction, then the round
sleep 0.3
n=0
while IFS= read -r line; do
  type_line "$line"
  n=$((n + 1))
  [ $n -lt "$total" ] && line_taken "$line"
  if [ $n -eq 1 ]; then
    # One line judged right: the forehead written, the clock and the caret
    # left out.
    compare round first.ppm --skip 50,10,100,40 --skip 0,345,474,375 \
      --part HITAI:written --part MIGIME:current
  fi
done <"$work/lines.txt"
# 40, 41, 42, the 21 scenes of the finale and its last picture, to the ranking.
enter 25
sleep 0.5
bind_text '住職'
sleep 0.3
xdotool type --delay 120 '住職'
sleep 0.3
shoot name
[ -e "$mine/ranking.dat" ] &&
  fail "ranking.dat was written before the name was typed: '$(ranking_text "$mine/ranking.dat")'"
# The save meets a folder where the file should be: the system's box, owned
# by the main window, asks Retry or Cancel; the folder goes and Retry saves.
mkdir "$mine/ranking.dat"
enter 1
i=0
box=
until [ -n "$box" ]; do
  i=$((i + 1)); [ $i -gt 50 ] && fail "no message box for the failed save"
  sleep 0.1
  box=$(xdotool search --onlyvisible --name '^(エラー|Error)$' 2>/dev/null | head -n 1)
done
sleep 0.5
import -window root -depth 8 "$shots/wine-message-box-owned.png"
[ -f "$mine/ranking.dat" ] && fail "ranking.dat written although the save failed"
rmdir "$mine/ranking.dat"
xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return   # Retry, the first button
sleep 0.3
today=$(date +%Y/%m/%d)
want="60,0,住職,$today,"
tries=0
until [ "$(ranking_text "$mine/ranking.dat")" = "$want" ]; do
  tries=$((tries + 1))
  [ $tries -ge 40 ] && fail "ranking.dat holds '$(ranking_text "$mine/ranking.dat")', expected '$want'"
  sleep 0.25
done
# The bytes the Linux build writes for the same table.
/usr/bin/python3 "$src/tests/ranking_text.py" --write "$work/linux-ranking.dat" "$want"
cmp "$mine/ranking.dat" "$work/linux-ranking.dat" || fail "ranking.dat differs from the Linux build's"
echo "ranking.dat: $want, byte for byte the Linux build's"
[ -z "$(ls -A "$work/elsewhere")" ] ||
  fail "the game wrote into the folder it was started in: $(ls -A "$work/elsewhere")"
ls "$work/game" | grep -qi ranking && fail "the game wrote its ranking beside the program"
enter 1                # back to the title
key Down; enter 1      # the ranking, only shown
cp "$mine/ranking.dat" "$work/ref/" || exit 1
ref ranking ranking.ppm || fail "no reference ranking"
compare ranking ranking.ppm

kill -TERM "$app" 2>/dev/null
wineserver -k 2>/dev/null
app=
echo "ok: the Windows program under Wine"
exit 0
