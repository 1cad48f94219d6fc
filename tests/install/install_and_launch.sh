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
# The dictionary files beside the program, and the install into Mozc from
# the launcher and from the desktop entry's actions.
for f in sumibara-mozc.txt sumibara-msime.txt; do
  [ -s "$work/prefix/lib/sumibara/$f" ] || fail "not installed: lib/sumibara/$f"
done
for a in add-dictionary remove-dictionary; do
  grep -qx "Exec=sumibara --$a --in-window" "$work/prefix/share/applications/sumibara.desktop" ||
    fail "the desktop entry offers no --$a"
done
mkdir -p "$work/mozc-home"
out=$(env -u DISPLAY HOME="$work/mozc-home" XDG_CONFIG_HOME= "$work/prefix/bin/sumibara" --add-dictionary 2>&1) ||
  fail "--add-dictionary through the launcher: $out"
grep -q 'Sumibara' "$work/mozc-home/.config/mozc/user_dictionary.db" || fail "no dictionary in Mozc's file: $out"
# The options answer without a display and end with their status.
out=$(env -u DISPLAY HOME="$work/mozc-home" "$work/prefix/bin/sumibara" --version 2>&1) ||
  fail "--version ended with $?: $out"
echo "$out" | grep -q '^Sumibara [0-9]' || fail "--version says: $out"
env -u DISPLAY HOME="$work/mozc-home" "$work/prefix/bin/sumibara" --no-such-option >/dev/null 2>"$work/unknown.txt"
rc=$?
[ $rc -eq 2 ] || fail "an unknown option ended with $rc"
grep -q "unknown option '--no-such-option'" "$work/unknown.txt" || fail "an unknown option: $(cat "$work/unknown.txt")"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_DATA_HOME= "$work/prefix/bin/sumibara" 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "without a display the launcher must fail (1), not end with $rc: $out"
echo "$out" | grep -q "needs a graphical display" || fail "no word about the display: $out"
data="$work/home/.local/share/sumibara"
[ -L "$data/CHIMES2.WAV" ] && [ -e "$data/CHIMES2.WAV" ] || fail "the sounds are not linked into $data"
echo "ok: installed and launched ($out)"
