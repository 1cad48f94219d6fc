#!/bin/sh
# The input method of the Windows program's window (IMM32), on Xvfb under
# Wine. Usage: ime.sh WINBIN WORKDIR SRCDIR   (Wine's prefix set up already)
winbin=$(cd "$1" && pwd) work=$2 src=$(cd "$3" && pwd)
. "$src/tools/x11/xvfb_session.sh"
rm -rf "$work" && mkdir -p "$work" || exit 1
start_xvfb "$work"
(cd "$work" && exec timeout 120 wine "$winbin/wine_ime_check.exe") >"$work/out" 2>&1
rc=$?
tr -d '\r' <"$work/out" | grep -E '^(ok|FAIL)'
[ $rc -eq 0 ] || fail "the input method check ended with $rc"
