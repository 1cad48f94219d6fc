#!/bin/sh
# Usage: install_and_launch.sh BUILDDIR WORKDIR
build=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work/home" || exit 1
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
for f in bin/sumibara lib/sumibara/sumibara lib/sumibara/libezsound.so lib/sumibara/hannya3.wav \
         lib/sumibara/tchaikovsky.WAV share/applications/sumibara.desktop \
         share/icons/hicolor/128x128/apps/sumibara.png; do
  [ -e "$work/prefix/$f" ] || fail "not installed: $f"
done
[ "$(ls "$work/prefix/lib/sumibara" | grep -ci '\.wav$')" -eq 12 ] || fail "not the twelve sounds"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME= "$work/prefix/bin/sumibara" 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "without a display the launcher must fail (1), not end with $rc: $out"
echo "$out" | grep -q "needs a graphical display" || fail "no word about the display: $out"
data="$work/home/.local/share/sumibara"
[ -L "$data/CHIMES2.WAV" ] && [ -e "$data/CHIMES2.WAV" ] || fail "the sounds are not linked into $data"
echo "ok: installed and launched ($out)"
