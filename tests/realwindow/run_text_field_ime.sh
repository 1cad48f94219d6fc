#!/bin/sh
# A click while Mozc is still converting, under ibus or fcitx5: the line
# takes the conversion as it is shown, once (ibus commits it again when
# reset, fcitx5 forgets it: neither may reach the line twice), the caret
# goes where the click was, and the next composition lands there.
# Runs as root: Mozc refuses root, so everything but the X server runs as an
# ordinary user with a private home and session bus.
# Usage: run_text_field_ime.sh ibus|fcitx5 PROGRAM WORKDIR
# Exit 77: the input method or the X tools are not installed.
fw=$1
user=sumibara-field
if [ "${IME_INNER:-}" != 1 ]; then
  prog=$2 results=$3
  need="Xvfb xdotool import dbus-daemon runuser /usr/lib/mozc/mozc_server"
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
  work=$(mktemp -d /tmp/sumibara-field.XXXXXX) || exit 1
  mkdir -p "$work/home" "$work/run" "$work/tools"
  cp "$prog" "$0" "$(dirname "$0")/../mozc_session.sh" "$work/tools/" || exit 1
  chown -R "$user" "$work" && chmod 755 "$work" && chmod 700 "$work/run"
  . "$(dirname "$0")/../../tools/x11/xvfb_session.sh"
  start_xvfb "$work"
  trap 'stop_xvfb; cp "$work"/*.png "$work"/*.log "$results/" 2>/dev/null; rm -rf "$work"' EXIT
  runuser -u "$user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" IME_INNER=1 \
    sh "$work/tools/$(basename "$0")" "$fw" "$work" "$(basename "$prog")" &
  app=$!
  wait "$app"
  rc=$?
  app=
  exit $rc
fi

# ---------------------------------------------------------------- as the user
work=$2 prog=$work/tools/$3
fail() { echo "FAIL ($fw): $*"; exit 1; }
. "$(dirname "$0")/mozc_session.sh"
mozc_session
mozc_framework "$fw"

out=$work/submitted.txt
(cd "$work" && SDL_IM_MODULE=$im XMODIFIERS=@im=$im exec "$prog" "$out" "$work/ready" \
  >"$work/program.log" 2>&1) &
pids="$pids $!"
i=0
until [ -e "$work/ready" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "the window did not show"; sleep 0.1
done
wid=$(xdotool search --name '^Sumibara$' | head -n 1)
[ -n "$wid" ] || fail "no window named Sumibara"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.5
[ $fw = fcitx5 ] && { fcitx5-remote -o; sleep 0.3; }
k=$(($(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p') / 474))
shot() { import -window "$wid" -crop "$((474 * k))x$((40 * k))+0+$((335 * k))" "$work/$1-$fw.png" \
  2>/dev/null || true; }

xdotool key --delay 90 a i u; sleep 0.3
xdotool key Return; sleep 0.4            # あいう, confirmed
xdotool key --delay 90 k a n n j i; sleep 0.3
xdotool key space; sleep 0.5             # converting: Mozc's first candidate shows
shot converting
# A click inside い: the conversion is taken as shown, the caret goes
# before い, and what comes next lands there.
xdotool mousemove --window "$wid" $(((3 + 18 * 1 + 4) * k)) $((360 * k))
xdotool click 1
sleep 0.8
shot clicked
xdotool key --delay 90 x; sleep 0.3
xdotool key Return; sleep 0.4            # ｘ, confirmed
xdotool key Return                       # submits
i=0
until [ -s "$out" ]; do
  i=$((i + 1)); [ $i -gt 50 ] && fail "nothing was submitted"; sleep 0.1
done
got=$(/usr/bin/python3 -c "import sys; print(bytes.fromhex(open(sys.argv[1]).read().split()[0]).decode('cp932'))" "$out")
# Taken once: the conversion of かんじ is two characters (感じ, 漢字 ...).
/usr/bin/python3 -c "import sys; t = sys.argv[1]; sys.exit(not (t.startswith('あｘいう') and len(t) == 6))" \
  "$got" || fail "submitted '$got': not あｘいう and the conversion, once"
echo "ok ($fw): $got"
