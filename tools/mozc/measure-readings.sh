#!/usr/bin/env bash
# Measures which scripture lines Mozc converts from the readings the round
# screen shows (see measure_readings.py).
#   measure-readings.sh [--first [--pieces]] [--everyday] [--dictionary PROGRAM] [--expect N]
# --first: count the lines whose first conversion is exact.
# --pieces (with --first): each line typed piece by piece as the game's
#   dictionary cuts it, the first candidate of each piece taken; count the
#   lines that come out exactly at every cut.
# --everyday: type the characters of the README's guide with the everyday
#   readings it gives.
# --dictionary PROGRAM: a fresh profile holding only the game's dictionary,
#   put there by PROGRAM --add-dictionary (the player's own install command).
# --expect N: exit 1 unless N lines count.
# Mozc refuses to run as root, so as root this runs the measurement as an
# ordinary user (created if missing) with its own HOME under a temporary
# folder, and stops that user's Mozc server afterwards. Needs emacs-mozc-bin
# (mozc_emacs_helper, mozc-server). Exit 77 when it is not installed.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
user="${SUMIBARA_MOZC_USER:-sumibara-mozc}"
first= pieces= program= expect= everyday=
while [ $# -gt 0 ]; do
  case $1 in
    --first) first=--first ;;
    --pieces) pieces=--pieces ;;
    --everyday) everyday="--everyday $here/README.md" ;;
    --dictionary) program=$2; shift ;;
    --expect) expect=$2; shift ;;
    *) echo "usage: $0 [--first [--pieces]] [--everyday] [--dictionary PROGRAM] [--expect N]" >&2; exit 2 ;;
  esac
  shift
done
command -v mozc_emacs_helper >/dev/null || { echo "skip: mozc_emacs_helper is not installed"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/tools/mozc/measure_readings.py" "$here/content/scripture_table.cpp" \
   "$here/content/verse_phrases.cpp" "$here/README.md" "$work/"
[ -z "$everyday" ] || everyday="--everyday $work/README.md"
[ -z "$program" ] || cp "$program" "$work/sumibara"
mkdir -p "$work/home/.config"   # the server keeps its lock under ~/.config/mozc
run() {
  if [ -n "$program" ]; then
    env -i HOME="$work/home" PATH=/usr/bin:/bin "$work/sumibara" --add-dictionary || return 1
  fi
  env -i HOME="$work/home" PATH=/usr/bin:/bin python3 -u "$work/measure_readings.py" $first $pieces $everyday \
    "$work/scripture_table.cpp" "$work/verse_phrases.cpp" < /dev/null | tee "$work/out"
}
status=0
if [ "$(id -u)" -ne 0 ]; then
  run || status=$?
else
  id "$user" >/dev/null 2>&1 || useradd --no-create-home --home-dir /nonexistent "$user"
  chown -R "$user" "$work"
  chmod 755 "$work"
  export -f run
  export work first pieces program everyday
  su "$user" -s /bin/bash -c run || status=$?
  # The helper leaves its server running; stop the one of this home.
  for pid in $(pgrep -u "$user" -x mozc_server || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "HOME=$work/home" && kill "$pid"
  done
fi
[ $status -eq 0 ] || exit $status
if [ -n "$expect" ]; then
  got=$(sed -n 's/^\([0-9]*\) of [0-9]* lines .*/\1/p' "$work/out")
  [ "$got" = "$expect" ] || { echo "FAIL: $got lines, expected $expect"; exit 1; }
  echo "ok: $got lines"
fi
