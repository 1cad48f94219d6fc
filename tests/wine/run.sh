#!/usr/bin/env bash
# The Windows program under Wine: cross-builds it, makes a fresh 32-bit Wine
# prefix in a temporary folder with a Japanese locale (ANSI code page 932,
# checked), runs the whole headless test suite built for Windows in it, then
# the game in a real window on Xvfb, then the installer in a prefix of an
# ordinary user's. Screenshots land in build-win32/shots/.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SUMIBARA_WIN_BUILD:-$here/build-win32}"
jobs="${SUMIBARA_JOBS:-6}"

SUMIBARA_WIN_BUILD="$build" SUMIBARA_JOBS="$jobs" bash "$here/scripts/build-windows.sh" --test

# Wine takes the ANSI code page from the locale: ja_JP.UTF-8 gives 932,
# en_US.UTF-8 (a Western Windows) 1252.
for loc in ja_JP en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8\$"; then
    sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" >>/etc/locale.gen
    locale-gen >/dev/null
  fi
done

tmp="$(mktemp -d)"
export WINEPREFIX="$tmp/prefix" WINEARCH=win32 LANG=ja_JP.UTF-8 WINEDEBUG=-all
# No .NET or HTML engine: a fresh prefix would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
echo "== Wine prefix (one per run, shared by every test)"
timeout 300 wineboot -i >/dev/null 2>&1
wineserver -w
acp="$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null |
  tr -d '\r' | awk '$1 == "ACP" { print $3 }')"
[ "$acp" = 932 ] || { echo "FAIL: Wine's ANSI code page is '$acp', not 932"; exit 1; }
echo "ANSI code page: $acp"
# Wine has no MS Mincho: the IPA fonts stand in (the game asks for the
# system's names; this is the test machine's setup, not the game's).
subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
wine reg add "$subst" /v "ＭＳ 明朝" /t REG_SZ /d IPAMincho /f >/dev/null 2>&1
wine reg add "$subst" /v "ＭＳ ゴシック" /t REG_SZ /d IPAGothic /f >/dev/null 2>&1
wineserver -w

echo "== the packaged program and kit: the same bytes from run to run"
bash "$here/tests/wine/reproducible.sh" "$build/bin"

echo "== headless suite built for Windows, under Wine"
(cd "$build" && ctest --output-on-failure -j"$jobs" -L windows)

echo "== no MS Mincho and no mapping of its name: the text still Mincho"
sh "$here/tests/wine/font.sh" "$build/bin" "$tmp/font"

echo "== the message boxes, the title and the ranking's folders under code pages 1252 and 932"
sh "$here/tests/wine/text.sh" "$build/bin" "$tmp/text" "$here"

echo "== the input method through IMM32, in a real window under Wine"
sh "$here/tests/wine/ime.sh" "$build/bin" "$tmp/ime" "$here"

echo "== a real Mozc under ibus, through Wine's XIM and IMM32"
rc=0
sh "$here/tests/wine/mozc.sh" "$build/bin" "$here" || rc=$?
[ $rc -eq 0 ] || [ $rc -eq 77 ] || exit $rc

echo "== the input line's mouse, selection and clipboard, in a real window under Wine"
sh "$here/tests/wine/text_field.sh" "$build/bin" "$tmp/text_field" "$here"

echo "== the Windows program in a real window under Wine"
# Once more if it fails, as ctest runs the real-window tests: a machine under
# load can still lose a key between xdotool and the program.
sh "$here/tests/wine/play.sh" "$build/bin" "$tmp/play" "$here" "$build/shots" || {
  echo "-- the game under Wine failed; once more"
  wineserver -k 2>/dev/null || true
  sh "$here/tests/wine/play.sh" "$build/bin" "$tmp/play" "$here" "$build/shots"
}

echo "== the installer, as an ordinary user: Program Files read-only, the uninstaller"
wineserver -k 2>/dev/null || true
sh "$here/tests/wine/installer.sh" "$build/bin" "$here"
