#!/usr/bin/env bash
# Builds the 32-bit Windows program with mingw-w64 into build-win32/
# (sumibara.exe and its sounds in build-win32/bin/), installing what is
# missing first. With --wine it also installs Wine and the fonts to play it
# (scripts/play-windows.sh), with --test those and the tools of the tests.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SUMIBARA_WIN_BUILD:-$here/build-win32}"

packages=(cmake g++ make g++-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest)
case "${1:-}" in
  --test)
    packages+=(wine wine32 locales fonts-ipafont-mincho fonts-ipafont-gothic xvfb xdotool
      x11-utils imagemagick python3 nsis icoutils
      dbus ibus ibus-mozc mozc-server libglib2.0-bin dconf-gsettings-backend dconf-service) ;;
  --wine) packages+=(wine wine32 locales fonts-ipafont-mincho fonts-ipafont-gothic) ;;
esac
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  if [ "$p" = wine32 ]; then p="wine32:i386"; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # wine32 is an i386 package.
  if [[ " ${missing[*]} " == *" wine32:i386 "* ]] &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi

# The linker stamps the files with the source's last commit, not the time of
# the build (it honours SOURCE_DATE_EPOCH).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$here" log -1 --format=%ct 2>/dev/null || true)"
fi
[ -n "${SOURCE_DATE_EPOCH:-}" ] && export SOURCE_DATE_EPOCH

cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE="${SUMIBARA_WIN_BUILD_TYPE:-Release}" -DSUMIBARA_WERROR=ON >/dev/null
cmake --build "$build" -j"${SUMIBARA_JOBS:-$(nproc)}"
echo "built: $build/bin/sumibara.exe"
