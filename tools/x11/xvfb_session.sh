# Sourced by the drivers that run a program in a real X window (the tests'
# and the benchmarks'). start_xvfb WORKDIR starts a private
# X server (Xvfb chooses a free display and tells which, so that tests never
# share one), exports DISPLAY and waits until it answers. At exit the server
# is stopped, and so is the program whose pid is in $app, if any.
# The server never resets when its last client leaves, so that what a driver
# sets up before the program starts (bind_chars) stays; and it has no
# auto-repeat: on a busy machine a key's release can come late, and the
# server would repeat a Return the driver pressed once.
# focus_window WID gives the window the keyboard focus and waits until the
# server says it has it.
# bind_chars [FILE...] puts every non-ASCII character of the files (standard
# input without any) on a key of its own before xdotool types it: see
# x_bind_chars.py, beside this file. Bash tells where this file is; sh does
# not, so a driver run by sh that binds characters sets x11_dir to this
# file's folder before sourcing it.
app=
xvfb=
if [ -n "${BASH_VERSION:-}" ]; then x11_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd); fi
fail() { echo "FAIL: $*"; exit 1; }
stop_xvfb() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
focus_window() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  i=0
  until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
    i=$((i + 1)); [ $i -gt 250 ] && fail "the window never has the focus"; sleep 0.02
  done
}
bind_chars() {
  [ $# -eq 0 ] && set -- -
  [ -f "${x11_dir:-}/x_bind_chars.py" ] || fail "no x_bind_chars.py in x11_dir ('${x11_dir:-}')"
  /usr/bin/python3 "$x11_dir/x_bind_chars.py" "$@" || fail "cannot bind the characters to keys"
}
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -r 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  trap stop_xvfb EXIT
  i=0
  until [ -s "$1/display" ]; do
    i=$((i + 1)); [ $i -gt 100 ] && fail "Xvfb did not start"; sleep 0.1
  done
  DISPLAY=:$(cat "$1/display")
  export DISPLAY
  i=0
  until xdotool getmouselocation >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 50 ] && fail "Xvfb does not answer"; sleep 0.1
  done
}
