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
x11_dir="$(cd "$(dirname "$0")/../../tools/x11" && pwd)"
. "$x11_dir/xvfb_session.sh"
start_xvfb "$work"
printf '%s\n' "$text" | bind_chars

"$prog" "$out" "$ready" >"$work/program.log" 2>&1 &
app=$!
i=0
until [ -e "$ready" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "the window did not show"; sleep 0.1
done
wid=$(xdotool search --name '^Sumibara$' | head -n 1)
[ -n "$wid" ] || fail "no window named Sumibara"
focus_window "$wid"

xdotool type --delay 30 "$text"
# A picture of the typed line, for a person to look at (the line may still
# be on its way to the screen: nothing checks the picture).
sleep 0.3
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

kill -TERM "$app"
wait "$app"
rc=$?
app=
[ $rc -eq 0 ] || fail "the program ended with $rc after a close"
echo "ok: $got"
exit 0
