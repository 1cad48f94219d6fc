#!/usr/bin/env bash
# Builds the release packages into dist/:
#   sumibara_<version>_<arch>.deb  the Linux game as `cmake --install` lays it
#                                  out, for `sudo apt install ./sumibara_*.deb`
#   sumibara-win32.zip             sumibara.exe, EZSOUND.DLL, the twelve WAV files, the
#                                  dictionary files and a read-me, in a folder "sumibara"
#   sumibara-setup.exe             the same files in a Windows installer (NSIS)
#
#   sumibara-web/, sumibara-web.zip  the browser version: static files for
#                                  any web host (--web only, scripts/web/)
#
#   scripts/package.sh [--deb | --zip | --installer | --web]     (default: the first three)
#
# Installs what is missing. The Windows program comes from
# scripts/build-windows.sh (build-win32/bin/sumibara.exe); without that script
# there is no sumibara.exe and no zip, and this says so and ends non-zero.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dist="$root/dist"
release="$root/build-release"
want_deb=1 want_zip=1 want_installer=1
case "${1:-}" in
  --deb) want_zip=0 want_installer=0 ;;
  --zip) want_deb=0 want_installer=0 ;;
  --installer) want_deb=0 want_zip=0 ;;
  --web) exec bash "$root/scripts/web/package.sh" "$dist" ;;
  "") ;;
  *) echo "usage: $0 [--deb | --zip | --installer | --web]" >&2; exit 2 ;;
esac

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# The time every packaged file carries: the source's last commit.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
fi
export SOURCE_DATE_EPOCH

"$root/scripts/install-deps.sh"
install_missing dpkg-dev zip
mkdir -p "$dist"

# The Linux build: the .deb, and the WAV files for the zip.
echo "== Linux release build"
# Installing must not wait for the test programs: only the game's targets.
cmake -S "$root" -B "$release" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$release" -j"$(nproc)" --target sumibara ezsound sumibara_sounds sumibara_dictionary >/dev/null

status=0
if [ $want_deb -eq 1 ]; then
  echo "== Debian package"
  rm -f "$dist"/sumibara_*.deb
  (cd "$release" && cpack -G DEB -B "$dist/.cpack" >"$dist/.cpack.log" 2>&1) ||
    { cat "$dist/.cpack.log"; exit 1; }
  mv "$dist"/.cpack/sumibara_*.deb "$dist/"
  rm -rf "$dist/.cpack" "$dist/.cpack.log"
  deb="$(ls "$dist"/sumibara_*.deb)"
  echo "$deb ($(du -h "$deb" | cut -f1))"
  dpkg-deb -f "$deb" Package Version Depends
fi

if [ $want_zip -eq 1 ] || [ $want_installer -eq 1 ]; then
  echo "== Windows zip and installer"
  if [ ! -f "$root/scripts/build-windows.sh" ]; then
    echo "scripts/build-windows.sh does not exist yet: there is no sumibara.exe to package," >&2
    echo "so sumibara-win32.zip was NOT made." >&2
    status=3
  else
    bash "$root/scripts/build-windows.sh"
    bin="$root/build-win32/bin"
    exe="$bin/sumibara.exe"
    dll="$(ls "$bin"/EZSOUND.[dD][lL][lL] 2>/dev/null | head -n 1)"
    [ -f "$exe" ] || { echo "scripts/build-windows.sh made no $exe" >&2; exit 1; }
    [ -n "$dll" ] || { echo "scripts/build-windows.sh made no EZSOUND.DLL in $bin" >&2; exit 1; }
    install_missing binutils-mingw-w64-i686
    stage="$(mktemp -d)"
    trap 'rm -rf "$stage"' EXIT
    mkdir "$stage/sumibara"
    bash "$root/scripts/windows-binaries.sh" "$bin" "$stage/sumibara"
    sounds="$bin"
    [ -f "$sounds/gion5.wav" ] || sounds="$release/bin"
    for f in CHIMES2.WAV CHORD2.WAV unmei2.WAV GUNSHOT.WAV TESTSND.WAV dram.WAV \
             gion5.wav hannya3.wav nam.wav tchaikovsky.WAV end.WAV hours4.wav; do
      cp "$sounds/$f" "$stage/sumibara/"
    done
    # The game's dictionary for the player's input method (made by the Linux
    # build from the same tables).
    cp "$release/bin/sumibara-mozc.txt" "$release/bin/sumibara-msime.txt" "$stage/sumibara/"
    # Notepad on every Windows reads UTF-8 with a byte-order mark and CRLF.
    { printf '\xef\xbb\xbf'; sed 's/$/\r/' "$root/docs/release/README-win32.txt"; } \
      >"$stage/sumibara/README.txt"
    # Every file with the time of the source's last commit: the zip and the
    # installer store it, and are then the same bytes from run to run.
    find "$stage/sumibara" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
    if [ $want_zip -eq 1 ]; then
      rm -f "$dist/sumibara-win32.zip"
      (cd "$stage" && zip -q -9 -X -r "$dist/sumibara-win32.zip" sumibara)
      echo "$dist/sumibara-win32.zip ($(du -h "$dist/sumibara-win32.zip" | cut -f1))"
      unzip -l "$dist/sumibara-win32.zip"
    fi
    if [ $want_installer -eq 1 ]; then
      install_missing nsis
      bash "$root/tools/installer/build.sh" "$stage/sumibara" "$dist/sumibara-setup.exe"
      echo "$dist/sumibara-setup.exe ($(du -h "$dist/sumibara-setup.exe" | cut -f1))"
    fi
  fi
fi
exit $status
