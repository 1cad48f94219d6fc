#!/usr/bin/env bash
# Redraws every picture and icon under resources/ (the output is committed;
# the build only embeds it) and the contact sheet under docs/pictures/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
need=(python3 python3-cairo python3-numpy python3-pil fonts-ipafont-mincho fonts-urw-base35 fonts-dejavu-core)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
fi
# Debian's interpreter: the one its python3-* packages belong to.
/usr/bin/python3 "$here/tools/pictures/make_pictures.py"
# The desktop icon: the window icon, enlarged pixel for pixel.
/usr/bin/python3 - "$here" <<'PY'
import sys
from PIL import Image
here = sys.argv[1]
icon = Image.open(f"{here}/resources/icon261.ico")
icon.size = (32, 32)  # the 32 x 32 design, not the largest image
icon = icon.convert("RGBA")
icon.resize((128, 128), Image.NEAREST).save(f"{here}/resources/desktop/sumibara.png")
PY
