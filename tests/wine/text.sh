#!/bin/sh
# The message boxes, the title and the ranking's folders of the Windows
# program under Wine, once with the ANSI code page of a Western Windows
# (1252) and once with the Japanese one (932): LANG chooses it at each start.
# Usage: text.sh WINBIN WORKDIR SRCDIR   (Wine's prefix set up already)
winbin=$(cd "$1" && pwd) work=$2 src=$(cd "$3" && pwd)
. "$src/tools/x11/xvfb_session.sh"
rm -rf "$work" && mkdir -p "$work" || exit 1
start_xvfb "$work"
for lang in en_US.UTF-8:1252 ja_JP.UTF-8:932; do
  cp=${lang#*:}
  wineserver -k 2>/dev/null
  rm -rf "$work/$cp" && mkdir -p "$work/$cp" || exit 1
  (cd "$work/$cp" && LANG=${lang%:*} LC_ALL=${lang%:*} exec timeout 120 wine "$winbin/wine_text_check.exe") \
    >"$work/out.$cp" 2>&1
  rc=$?
  tr -d '\r' <"$work/out.$cp" | grep -E '^(ok|FAIL)' | sed "s/^/[$cp] /"
  [ $rc -eq 0 ] || fail "the text check under code page $cp ended with $rc"
done
wineserver -k 2>/dev/null
echo "ok: the texts and folders under code pages 1252 and 932"
