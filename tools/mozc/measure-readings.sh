#!/usr/bin/env bash
# Measures which scripture lines Mozc converts from the readings the round
# screen shows (see measure_readings.py). Mozc refuses to run as root, so as
# root this runs the measurement as an ordinary user (created if missing)
# with its own HOME under a temporary folder, and stops that user's Mozc
# server afterwards. Needs emacs-mozc-bin (mozc_emacs_helper, mozc-server).
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
user="${SUMIBARA_MOZC_USER:-sumibara-mozc}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/tools/mozc/measure_readings.py" "$here/content/scripture_table.cpp" \
   "$here/tests/content/verse_words.txt" "$work/"
mkdir -p "$work/home/.config"   # the server keeps its lock under ~/.config/mozc
run() { env -i HOME="$work/home" PATH=/usr/bin:/bin python3 -u "$work/measure_readings.py" \
        "$work/scripture_table.cpp" "$work/verse_words.txt" < /dev/null; }
if [ "$(id -u)" -ne 0 ]; then
  run
  exit
fi
id "$user" >/dev/null 2>&1 || useradd --no-create-home --home-dir /nonexistent "$user"
chown -R "$user" "$work"
chmod 755 "$work"
export -f run
export work
status=0
su "$user" -s /bin/bash -c run || status=$?
# The helper leaves its server running; stop that one process.
for pid in $(pgrep -u "$user" -x mozc_server || true); do kill "$pid"; done
exit $status
