#!/bin/sh
# The input line as a text field in a real X server: a double click selects
# a run of one script, Ctrl+C puts it on the X clipboard (read back with
# xclip), typing replaces the selection, a drag selects, Ctrl+X and Ctrl+V
# move text, and a clipboard of a million characters (which its owner hands
# over in pieces) is pasted as far as the line takes it.
# Usage: run_text_field.sh PROGRAM WORKDIR [SHOTS]. Exit 77: tools missing.
prog=$1
work=$2
shots=${3:-$work}
for tool in Xvfb xdotool xclip; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is not installed"; exit 77; }
done
hex() { /usr/bin/python3 -c "import sys; print(sys.argv[1].encode('cp932').hex())" "$1"; }

rm -rf "$work" && mkdir -p "$work" "$shots" || exit 1
out=$work/submitted.txt
ready=$work/ready
x11_dir="$(cd "$(dirname "$0")/../../tools/x11" && pwd)"
. "$x11_dir/xvfb_session.sh"
start_xvfb "$work"
printf '%s\n' '観自在ぼさつ菩薩' | bind_chars

"$prog" "$out" "$ready" >"$work/program.log" 2>&1 &
app=$!
i=0
until [ -e "$ready" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "the window did not show"; sleep 0.1
done
wid=$(xdotool search --name '^Sumibara$' | head -n 1)
[ -n "$wid" ] || fail "no window named Sumibara"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3
# The window shows the 474-pixel client area at a whole factor.
width=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
k=$((width / 474))
[ "$k" -ge 1 ] || fail "odd window width $width"
# Client x of a point inside full-width character n of the 18-pixel line
# (text from x 3), and the line's y.
cx() { echo $(((3 + 18 * $1 + 4) * k)); }
cy=$((360 * k))
move() { xdotool mousemove --window "$wid" "$1" "$cy"; }
lines() { [ -f "$out" ] && wc -l <"$out" || echo 0; }
submit() {
  n=$(lines)
  xdotool key Return
  i=0
  until [ "$(lines)" -gt "$n" ]; do
    i=$((i + 1)); [ $i -gt 50 ] && fail "nothing was submitted"; sleep 0.1
  done
  got=$(sed -n "$((n + 1))p" "$out")
  [ "$got" = "$(hex "$1")" ] || fail "$2: submitted $got, expected $(hex "$1")"
  echo "ok: $2"
}

xdotool type --delay 120 '観自在ぼさつ'
sleep 0.2
move "$(cx 4)"
xdotool click --repeat 2 --delay 60 1
sleep 0.2
import -window "$wid" -crop "$((474 * k))x$((40 * k))+0+$((335 * k))" "$shots/text_field_selected.png" \
  2>/dev/null || true
xdotool key ctrl+c
sleep 0.2
clip=$(timeout 5 xclip -o -selection clipboard)
[ "$clip" = 'ぼさつ' ] || fail "a double click and Ctrl+C copied '$clip', not ぼさつ"
echo "ok: double click and Ctrl+C"
xdotool type --delay 120 '菩薩'
sleep 0.2
# A drag from the first character to the fourth selects 観自在.
move "$(cx 0)"
xdotool mousedown 1
sleep 0.1
move "$(cx 2)"
sleep 0.1
move "$(cx 3)"
sleep 0.1
xdotool mouseup 1
sleep 0.2
import -window "$wid" -crop "$((474 * k))x$((40 * k))+0+$((335 * k))" "$shots/text_field_dragged.png" \
  2>/dev/null || true
xdotool key ctrl+x
sleep 0.2
# A click past the end, and the cut text pasted there.
move $((400 * k))
xdotool click 1
xdotool key ctrl+v
sleep 0.2
submit '菩薩観自在' "typing over a selection, drag, Ctrl+X, click and Ctrl+V"

# A million characters, handed over in pieces: the line takes what fits.
/usr/bin/python3 -c "import sys; sys.stdout.write('あ' * 1000000)" |
  xclip -selection clipboard -loops 1 &
sleep 0.5
xdotool key ctrl+v
sleep 1
submit "$(/usr/bin/python3 -c "print('あ' * 26)")" "a paste of a million characters"
xdotool key ctrl+z
submit '' "Ctrl+Z undoes it"

kill -TERM "$app"
wait "$app"
rc=$?
app=
[ $rc -eq 0 ] || fail "the program ended with $rc after a close"
exit 0
