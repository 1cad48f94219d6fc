#!/bin/sh
# The input method comes and goes while the game runs; the next line typed
# through Mozc must still be judged right. Cases:
#   late     the round is open before the framework starts (nothing of it
#            runs when the game starts, and the session bus cannot start it)
#   restart  the framework is stopped mid-round with a composition open, and
#            started again
#   switch   the game starts under one framework; it stops mid-round with a
#            composition open and the other one takes its place (the player's
#            switch)
# In restart and switch the line must be empty as soon as the framework is
# gone, and still once it is back (the old composition dropped, nothing of it
# committed). Then the first line
# of the Heart Sutra is typed and converted; it must read exactly 摩か般若波羅
# (nothing left over in front of it) and be judged right.
# Runs as root: Mozc refuses root, so everything but the X server runs as an
# ordinary user with a private home and session bus.
# Usage: run_ime_restart.sh ibus|fcitx5 late|restart|switch PROGRAM BINDIR REFERENCE RESULTDIR TESTSDIR
# Exit 77: the input method or the X tools are not installed.
fw=$1 case=$2
user=sumibara-ime
hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }

if [ "${IME_INNER:-}" != 1 ]; then
  prog=$3 bindir=$4 reference=$5 results=$6 tests=$7
  need="Xvfb xdotool import convert dbus-daemon runuser /usr/lib/mozc/mozc_server"
  need="$need ibus-daemon ibus gsettings /usr/lib/ibus-mozc/ibus-engine-mozc fcitx5"
  for t in $need; do
    command -v "$t" >/dev/null 2>&1 || [ -x "$t" ] || { echo "skip: $t is not installed"; exit 77; }
  done
  [ "$(id -u)" = 0 ] || { echo "skip: needs root to make its own user"; exit 77; }
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /bin/sh "$user" ||
    { echo "FAIL: cannot add the user $user"; exit 1; }
  rm -rf "$results" && mkdir -p "$results" || exit 1
  work=$(mktemp -d /tmp/sumibara-ime.XXXXXX) || exit 1
  mkdir -p "$work/game" "$work/home" "$work/run" "$work/refs" "$work/tools/resources"
  cp "$prog" "$bindir/libezsound.so" "$bindir"/*.wav "$bindir"/*.WAV "$work/game/" &&
    cp "$0" "$tests/ime/box_shows.py" "$tests/realgame/check_frame.py" "$tests/mozc_session.sh" \
      "$tests/ime/ime_typing.sh" "$work/tools/" &&
    cp "$tests/../resources/HITAI.bmp" "$work/tools/resources/" || exit 1
  for t in '' 'まか' 'まかはんにゃはら' '摩' '摩か般若' '摩か般若波' '摩か般若波羅'; do
    "$reference" box "$t" "$work/refs/box-$(hex "$t").ppm" || { echo "FAIL: no reference for '$t'"; exit 1; }
  done
  "$reference" first "$work/refs/first.ppm" || { echo "FAIL: no reference frame"; exit 1; }
  chown -R "$user" "$work" && chmod 755 "$work" && chmod 700 "$work/run"
  . "$tests/../tools/x11/xvfb_session.sh"
  start_xvfb "$work"
  trap 'stop_xvfb; cp "$work"/*.png "$work"/*.log "$results/" 2>/dev/null; rm -rf "$work"' EXIT
  runuser -u "$user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" IME_INNER=1 \
    sh "$work/tools/$(basename "$0")" "$fw" "$case" "$work" &
  app=$!
  wait "$app"
  rc=$?
  app=
  exit $rc
fi

# ---------------------------------------------------------------- as the user
work=$3 tools=$work/tools refs=$work/refs first=$fw
# A failure says what the game received from the input method (SDL's event
# log): its editing events, and the text it committed.
fail() {
  echo "FAIL ($case, $first then $fw): $*"
  if [ -f "$work/game.log" ]; then
    echo "the game received $(grep -a -c SDL_TEXTEDITING "$work/game.log") editing events and the text" \
      "'$(sed -n "s/.*SDL_TEXTINPUT.*text='\\(.*\\)')\$/\\1/p" "$work/game.log" | tr -d '\n')'"
  fi
  exit 1
}
. "$tools/mozc_session.sh"
# The session bus starts no framework by itself (the game's call would start
# one): what starts one is the test. Other services (dconf, for gsettings)
# start as on a desktop.
mkdir -p "$work/services"
for f in /usr/share/dbus-1/services/*.service; do
  grep -q -i -E '^Name=org[.](freedesktop[.]IBus|fcitx[.]Fcitx5)$' "$f" || cp "$f" "$work/services/"
done
bus_config=$work/bus.conf
cat >"$bus_config" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
mozc_session
. "$tools/ime_typing.sh"

other() { [ "$1" = ibus ] && echo fcitx5 || echo ibus; }
# The framework's daemon (the last pid mozc_framework started), stopped as a
# crash stops it: killed, with no word to its clients. (A TERM leaves the
# composition in the line just the same when the game does not drop it.)
start_framework() {  # FRAMEWORK
  mozc_framework "$1"
  im_pid=${pids##* }
}
stop_framework() {
  kill -KILL "$im_pid" 2>/dev/null
  t=0
  while kill -0 "$im_pid" 2>/dev/null; do t=$((t + 1)); [ $t -ge 50 ] && fail "the framework does not stop"; sleep 0.1; done
}
mozc_on() {  # FRAMEWORK
  [ "$1" = fcitx5 ] || return 0
  t=0
  until fcitx5-remote -o; [ "$(fcitx5-remote)" = 2 ]; do
    t=$((t + 1)); [ $t -ge 50 ] && fail "fcitx5 does not turn Mozc on (no input context of the game's window)"; sleep 0.1
  done
}

[ "$case" = late ] || start_framework "$fw"
# The game's environment names the framework the session had at its start.
case $fw in ibus) im=ibus ;; fcitx5) im=fcitx ;; esac
(cd "$work/game" && SDL_EVENT_LOGGING=1 SDL_AUDIODRIVER=dummy SDL_IM_MODULE=$im XMODIFIERS=@im=$im \
  exec ./sumibara >"$work/game.log" 2>&1) &
game=$!
pids="$pids $game"
i=0
wid=
until [ -n "$wid" ]; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "no window named Sumibara"; sleep 0.1
  wid=$(xdotool search --onlyvisible --name '^Sumibara$' 2>/dev/null | head -n 1)
done
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
key Return Return Return Return   # title, mode 0, the introduction, the round
compare start "$refs/box-.ppm" --skip 50,10,100,40 --skip 0,345,474,375

case $case in
  late) start_framework "$fw"; mozc_on "$fw" ;;
  restart | switch)
    mozc_on "$fw"
    # まか left in composition when the framework goes away.
    xdotool key --delay 90 m a k a
    shows 'まか' --whole || fail "the composition does not show before the restart"
    stop_framework
    # The composition goes with the framework, at once.
    shows '' --whole || { shoot left-over; fail "the composition stays in the line after the framework stopped"; }
    [ "$case" = switch ] && fw=$(other "$fw")
    start_framework "$fw"
    mozc_on "$fw"
    # Nothing of it comes back with the new framework.
    shows '' --whole || { shoot left-over; fail "the old composition is back in the line"; }
    ;;
esac
echo "$first then $fw: typing the first line"

# まかはんにゃはら, key by key, then the conversion and the candidates.
xdotool key --delay 90 m a k a h a n n n y a h a r a
shows 'まかはんにゃはら' --whole || { shoot no-kana; fail "the kana composition does not show"; }
key space
leaves 'まかはんにゃはら' || fail "the composition does not convert"
key shift+Left; key space
pick '摩'
shows '摩か般若' || fail "the clauses after 摩 are not か般若"
key Right; key Right; key Right; key shift+Left; key space
key Down
pick '摩か般若波'
key Right; key space
pick '摩か般若波羅' --whole
key Return
shows '摩か般若波羅' --whole || fail "the confirmed line does not show"
key Return
compare submitted "$refs/first.ppm" --skip 50,10,100,40 --skip 0,345,474,375 --part HITAI:written
echo "ok: $first then $fw ($case): the next line typed is judged right"
exit 0
