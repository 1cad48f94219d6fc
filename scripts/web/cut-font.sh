#!/usr/bin/env bash
# IPAMincho cut for the browser, hinting kept so the glyphs are the
# desktop's, in two parts: FIRST.ttf holds the characters the game itself
# draws (scripts/web/game-chars.py), loaded before the title; REST.ttf every
# other character CP932 can hold (what a player may type into the name box),
# loaded behind the title. Both keep the face's hinting programs whole and
# both hold the characters FreeType's auto-hinter measures a face on (read
# from FreeType's source, FREETYPE_SRC), so a glyph renders the same from
# either part as from the whole face.
# Usage: cut-font.sh IN.ttf FIRST.ttf REST.ttf FREETYPE_SRC   (needs fonttools)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
in=$1 first=$2 rest=$3 freetype=$4
work="$first.chars"
/usr/bin/python3 "$here/scripts/web/game-chars.py" "$here" "$work.first" "$freetype" "$work.hinter"
/usr/bin/python3 - "$work.first" "$work.rest" "$work.hinter" <<'PY'
import sys
first = set(open(sys.argv[1], encoding='utf-8').read())
first -= set(open(sys.argv[3], encoding='utf-8').read())
out = []
for cp in range(0x20, 0x10000):
    if 0xD800 <= cp < 0xE000 or chr(cp) in first:
        continue
    try:
        chr(cp).encode('cp932')
    except UnicodeEncodeError:
        continue
    out.append(chr(cp))
open(sys.argv[2], 'w', encoding='utf-8').write(''.join(out))
PY
cut() {
  pyftsubset "$in" --text-file="$1" --output-file="$2.tmp" --hinting --notdef-outline \
    --layout-features='' --no-layout-closure --name-IDs='*' --no-recalc-bounds
  mv "$2.tmp" "$2"
}
cut "$work.first" "$first"
cut "$work.rest" "$rest"
rm -f "$work.first" "$work.rest" "$work.hinter"
