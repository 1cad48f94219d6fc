# Sourced by the drivers that type into the game's window through Mozc, in
# the part they run as their ordinary user, from a copy in $tools. The driver
# sets work (pictures and the game's log, game.log, go there), tools (the
# copies of box_shows.py and check_frame.py), wid (the game's window), refs
# (its reference frames: box-HEX.ppm for a line showing a text) and fail().
hex() { printf %s "$1" | od -An -tx1 | tr -d ' \n'; }
# Keys reach the input method and the game in the order they are sent; every
# wait below is for what the window shows, or, between candidates, for the
# input method's answer.
key() { xdotool key --delay 80 "$@"; }
# The window alone, for the comparisons, in NAME.ppm.
grab() {  # NAME
  import -window root -depth 8 "ppm:$work/root.ppm" 2>/dev/null || fail "no screenshot"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  convert "$work/root.ppm" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "ppm:$work/$1.ppm"
}
# The same, and the whole screen as NAME-root.png for a person to look at.
shoot() { grab "$1" && convert "$work/root.ppm" "$work/$1-root.png"; }
ref() { cp "$refs/box-$(hex "$1").ppm" "$work/ref.ppm" || fail "no reference for $1"; }
# Waits until the line shows the text (a prefix of it, or --whole), at most
# $tries looks.
tries=30
shows() {  # TEXT [--whole]
  ref "$1"; t=0
  until grab line && end=$(/usr/bin/python3 "$tools/box_shows.py" "$work/line.ppm" "$work/ref.ppm" $2); do
    t=$((t + 1)); [ $t -ge $tries ] && return 1; sleep 0.1
  done
  return 0
}
# The same, a few looks only.
glance() {  # TEXT [--whole]
  tries=4
  shows "$@"
  rc=$? tries=30
  return $rc
}
# The input method's answers reach the game as editing events, which SDL's
# event log records: how many so far, and a wait until it has answered all
# that was sent (no new one for 0.3 s).
edits() { grep -a -c 'SDL_TEXTEDITING' "$work/game.log"; }
answered() {
  last=$(edits) t=0
  while sleep 0.3; do
    now=$(edits)
    [ "$now" = "$last" ] && return 0
    last=$now t=$((t + 1)); [ $t -ge 20 ] && return 0
  done
}
# Waits until the line no longer shows TEXT alone.
leaves() {  # TEXT
  ref "$1"; t=0
  while grab line && /usr/bin/python3 "$tools/box_shows.py" "$work/line.ppm" "$work/ref.ppm" --whole >/dev/null; do
    t=$((t + 1)); [ $t -ge 30 ] && return 1; sleep 0.1
  done
  return 0
}
# Moves through the candidates of the selected clause until the line begins
# with TEXT; the order of candidates differs between Mozc versions. Each
# candidate is looked at once the input method has answered, for a moment
# only: it is there or it is not.
pick() {  # TEXT [--whole]
  n=0
  answered
  until glance "$1" $2; do
    n=$((n + 1)); [ $n -gt 12 ] && fail "no candidate gives $1"
    before=$(edits)
    key Down
    t=0
    until [ "$(edits)" -gt "$before" ] || [ $t -ge 60 ]; do t=$((t + 1)); sleep 0.05; done
    answered
  done
  echo "picked $1 after $n candidate steps"
}
compare() {  # SHOT REF [check_frame options]
  shot=$1 r=$2; shift 2
  t=0
  until shoot "$shot" && /usr/bin/python3 "$tools/check_frame.py" "$work/$shot.ppm" "$r" \
        "$tools/resources" "$@" >"$work/$shot.check" 2>&1; do
    t=$((t + 1)); [ $t -ge 8 ] && { cat "$work/$shot.check"; fail "the window does not show what it should ($shot)"; }
    sleep 0.4
  done
  cat "$work/$shot.check"
}
