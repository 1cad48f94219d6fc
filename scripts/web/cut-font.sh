#!/usr/bin/env bash
# IPAMincho cut to the characters CP932 can hold (every character the game
# can store or draw, the name box's included), hinting kept, so the browser
# downloads half the font and draws the same glyphs.
# Usage: cut-font.sh IN.ttf OUT.ttf   (needs Debian's fonttools)
set -euo pipefail
in=$1 out=$2
chars="$out.chars"
/usr/bin/python3 - "$chars" <<'PY'
import sys
out = []
for cp in range(0x20, 0x10000):
    if 0xD800 <= cp < 0xE000:
        continue
    try:
        chr(cp).encode('cp932')
    except UnicodeEncodeError:
        continue
    out.append(chr(cp))
open(sys.argv[1], 'w', encoding='utf-8').write(''.join(out))
PY
pyftsubset "$in" --text-file="$chars" --output-file="$out.tmp" --hinting --notdef-outline \
  --layout-features='' --no-layout-closure --name-IDs='*' --no-recalc-bounds
mv "$out.tmp" "$out"
rm -f "$chars"
