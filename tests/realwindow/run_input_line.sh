#!/bin/sh
# Starts a private X server, runs the input-line program in it, types
# Japanese text with xdotool and checks the CP932 bytes the program wrote.
# Usage: run_input_line.sh PROGRAM WORKDIR. Exit 77: tools missing (skip).
prog=$1
work=$2
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is not installed"; exit 77; }
done
text='摩か般若波羅'
expected=$(/usr/bin/python3 -c "print('$text'.encode('cp932').hex())")

rm -rf "$work" && mkdir -p "$work" || exit 1
out=$work/submitted.txt
ready=$work/ready
# Xvfb picks a free display itself and tells which, so that tests running at
# the same time never share a server.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
i=0
until [ -s "$work/display" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && { echo "FAIL: Xvfb did not start"; exit 1; }; sleep 0.1
done
export DISPLAY=:$(cat "$work/display")
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

i=0
until xdotool getmouselocation >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -gt 50 ] && fail "Xvfb did not start"; sleep 0.1
done

"$prog" "$out" "$ready" >"$work/program.log" 2>&1 &
prog_pid=$!
i=0
until [ -e "$ready" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "the window did not show"; sleep 0.1
done
wid=$(xdotool search --name '^Sumibara$' | head -n 1)
[ -n "$wid" ] || fail "no window named Sumibara"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3

xdotool type --delay 120 "$text"
sleep 0.3
# A picture of the typed line, for a person to look at.
if command -v import >/dev/null 2>&1; then
  import -window root "$work/screen.png" 2>/dev/null
elif command -v xwd >/dev/null 2>&1; then
  xwd -root -silent >"$work/screen.xwd"
fi
xdotool key Return
i=0
until [ -s "$out" ]; do
  i=$((i + 1)); [ $i -gt 50 ] && fail "nothing was submitted"; sleep 0.1
done

if command -v xprop >/dev/null 2>&1; then
  xprop -id "$wid" WM_CLASS | grep -q '"sorenji"' || fail "WM_CLASS is not sorenji: $(xprop -id "$wid" WM_CLASS)"
fi

got=$(head -n 1 "$out")
[ "$got" = "$expected" ] || fail "submitted $got, expected $expected"

kill -TERM "$prog_pid"
wait "$prog_pid"
rc=$?
prog_pid=
[ $rc -eq 0 ] || fail "the program ended with $rc after a close"
echo "ok: $got"
exit 0
