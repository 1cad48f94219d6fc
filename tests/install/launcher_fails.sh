#!/bin/sh
# Usage: launcher_fails.sh BUILDDIR WORKDIR
# The installed launcher where it cannot use the player's folder, and the
# program where it cannot open a window: each ends with a failure and says
# why in the game's own box (without a display the box's text goes to
# stderr, which is what this test reads). A relative XDG_DATA_HOME is no
# folder (XDG base directory rules). A hangup ends the game as TERM does.
# As root the launcher runs as nobody, so that folders root could make
# anywhere stay out of reach.
build=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }
as=""
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "skip: setpriv is not installed"; exit 77; }
  as="setpriv --reuid=65534 --regid=65534 --clear-groups"
  # The build folder may lie where nobody cannot reach (under /root).
  work=$(mktemp -d /tmp/sumibara-launcher.XXXXXX) || exit 1
  trap 'rm -rf "$work"' EXIT
  chmod 755 "$work"
fi
[ -n "$as" ] || { rm -rf "$work" && mkdir -p "$work"; } || exit 1
mkdir -p "$work/home" "$work/start" || exit 1
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
if [ -n "$as" ]; then
  chmod -R a+rX "$work"
  chown 65534:65534 "$work/home" "$work/start"
fi
: >"$work/a-file"

# Each case: a label, the environment, and what the output must name.
run() {
  label=$1 want=$2
  shift 2
  out=$(cd "$work/start" && env -u DISPLAY -u WAYLAND_DISPLAY "$@" $as "$work/prefix/bin/sumibara" 2>&1)
  rc=$?
  [ $rc -ne 0 ] || fail "$label: ended with 0: $out"
  echo "$out" | grep -qF -- "$want" || fail "$label: '$want' not said: $out"
  case "$label" in
    "no display" | relative*) ;;
    *) echo "$out" | grep -qF "Sumibara cannot use its folder:" || fail "$label: no box: $out" ;;
  esac
  echo "ok: $label: rc $rc"
}
run "no display" "needs a graphical display" HOME="$work/home" XDG_DATA_HOME=
run "XDG_DATA_HOME a file" "$work/a-file/sumibara" HOME="$work/home" XDG_DATA_HOME="$work/a-file"
run "HOME unset" "HOME is not set" -u HOME -u XDG_DATA_HOME
run "HOME /nonexistent" "/nonexistent/.local/share/sumibara" -u XDG_DATA_HOME HOME=/nonexistent
run "a folder that cannot be made" "$work/a-file/deeper/.local/share/sumibara" -u XDG_DATA_HOME \
  HOME="$work/a-file/deeper"

# Relative: ignored, the folder under HOME is used, nothing made where the
# game was started.
run "relative XDG_DATA_HOME" "needs a graphical display" HOME="$work/home" XDG_DATA_HOME=rel
[ -e "$work/start/rel" ] && fail "a relative XDG_DATA_HOME was taken as a folder"
[ -L "$work/home/.local/share/sumibara/CHIMES2.WAV" ] || fail "the folder under HOME was not used"

# A hangup (a closed terminal) ends the game as TERM does: a clean end, not
# death by the signal.
(cd "$work/start" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec "$work/prefix/lib/sumibara/sumibara") &
pid=$!
sleep 2
kill -HUP $pid
wait $pid
rc=$?
[ $rc -eq 0 ] || fail "after a hangup the game ended with $rc"
echo "ok: hangup: rc $rc"
