#!/usr/bin/env bash
# Plays the Windows program on Linux, under Wine: builds it when needed
# (scripts/build-windows.sh, installing what is missing), then starts
# build-win32/bin/sumibara.exe in a Wine prefix of its own, 32-bit, with a
# Japanese locale (Wine's code page 932), "ＭＳ 明朝" mapped to IPAMincho and
# Wine's sound on. The ranking is kept in the prefix's %APPDATA%\Sumibara
# (drive_c/users/$USER/AppData/Roaming/Sumibara/ranking.dat); one an earlier
# version left in build-win32/bin is merged in.
#   bash scripts/play-windows.sh
# The prefix lives in ${XDG_DATA_HOME:-~/.local/share}/sumibara/wine-prefix
# (SUMIBARA_WINEPREFIX to choose another); delete it to start afresh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SUMIBARA_WIN_BUILD:-$root/build-win32}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

SUMIBARA_WIN_BUILD="$build" bash "$root/scripts/build-windows.sh" --wine

# Wine takes the ANSI code page from the locale: ja_JP.UTF-8 gives 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "Making the ja_JP.UTF-8 locale"
  $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen ja_JP.UTF-8 >/dev/null
fi

export WINEPREFIX="${SUMIBARA_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/sumibara/wine-prefix}"
export WINEARCH=win32 LANG=ja_JP.UTF-8
# No .NET or HTML engine to download, and no menu entries of Wine's making.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX (once)"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
wine reg add "$subst" /v "ＭＳ 明朝" /t REG_SZ /d IPAMincho /f >/dev/null 2>&1
wine reg add "$subst" /v "ＭＳ ゴシック" /t REG_SZ /d IPAGothic /f >/dev/null 2>&1
# Sound: Wine's own choice of driver (PulseAudio, else ALSA), never none.
wine reg delete 'HKCU\Software\Wine\Drivers' /v Audio /f >/dev/null 2>&1 || true
exec wine "$build/bin/sumibara.exe"
