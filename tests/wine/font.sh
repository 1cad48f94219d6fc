#!/bin/sh
# The game's text on a machine without MS Mincho and without a mapping of
# its name: the round's first frame drawn by the headless game built for
# Windows must be the frame it draws with "ＭＳ 明朝" mapped to IPAMincho
# (Wine then falls to IPAGothic, and thousands of pixels differ). Leaves the
# prefix's mapping to IPAMincho.
# Usage: font.sh WINBIN WORKDIR   (Wine's prefix set up already)
winbin=$(cd "$1" && pwd) work=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
map() { wine reg add "$subst" /v "ＭＳ 明朝" /t REG_SZ /d "$1" /f >/dev/null 2>&1 || fail "reg add"; }
render() {
  (cd "$work" && wine "$winbin/wine_reference.exe" first "$1.ppm") >/dev/null 2>&1 &&
    [ -s "$work/$1.ppm" ] || fail "no frame drawn ($1)"
}
differing() { cmp -l "$work/$1.ppm" "$work/$2.ppm" | wc -l; }

wine reg delete "$subst" /v "ＭＳ 明朝" /f >/dev/null 2>&1 || fail "reg delete"
render unmapped
map IPAMincho && render mincho
n=$(differing mincho unmapped)
[ "$n" -eq 0 ] || fail "without the mapping the text is not IPAMincho's ($n bytes differ)"
echo "ok: no mapping: the text in IPAMincho, as mapped"
# The next steps start windows on a display: Wine's desktop process of this
# one knew of none.
wineserver -w
