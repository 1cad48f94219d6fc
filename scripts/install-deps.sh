#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and be tested.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libfreetype-dev libfontconfig-dev libx11-dev libdbus-1-dev
  fonts-ipafont-mincho
  libgtest-dev libgmock-dev
)
if [ "${1:-}" = "--test" ]; then
  # The real-window tests, the fuzzers, the sound measurements and the static
  # analysis.
  packages+=(xvfb xdotool xclip x11-utils xauth libxtst-dev imagemagick sox clang libclang-rt-14-dev
    clang-tidy cppcheck python3)
  # Typing through Mozc under ibus and under fcitx5.
  packages+=(dbus ibus ibus-mozc mozc-server libglib2.0-bin dconf-gsettings-backend dconf-service
    fcitx5 fcitx5-mozc)
  # Mozc's conversions measured line by line, through its Emacs helper.
  packages+=(emacs-mozc-bin)
  # The ranking save's flushes are checked in its system calls; useradd
  # makes the ordinary users of the file-permission tests.
  packages+=(strace passwd)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
