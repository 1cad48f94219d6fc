#!/usr/bin/env python3
# The characters the game itself draws, for the part of the font the page
# loads first: every CP932 character in the game's sources (its lines,
# readings, story, menus, ranking and boxes are written there in UTF-8), all
# of ASCII, and every CP932 character that is not a kanji (kana, half-width
# kana, full-width letters, punctuation, symbols), so that a name or a line
# typed in kana is drawn at once. Kanji the player types beyond these come
# with the rest of the font.
# FreeType's auto-hinter, which fits the large grey-level text, measures a
# face's blue zones and stem widths on reference characters of each script;
# a cut without them hints other glyphs differently from the whole face.
# Given FreeType's source, those characters are written to HINTER_OUT, for
# both parts of the font to hold.
#   game-chars.py ROOT OUT [FREETYPE_SRC HINTER_OUT]   (UTF-8, one line each)
import glob
import os
import re
import sys

root, out = sys.argv[1], sys.argv[2]
dirs = ['content', 'story', 'menus', 'ranking', 'round', 'shell', 'pictures', 'sound',
        'platform', 'platform/window', 'platform/web']
chars = {chr(c) for c in range(0x20, 0x7F)}


def storable(c):
    try:
        c.encode('cp932')
        return True
    except UnicodeEncodeError:
        return False


for d in dirs:
    for f in sorted(glob.glob(os.path.join(root, d, '*.cpp')) + glob.glob(os.path.join(root, d, '*.h'))):
        with open(f, encoding='utf-8') as text:
            chars.update(c for c in text.read() if ord(c) >= 0x80 and storable(c))
# CP932's rows of symbols, letters and kana (lead bytes 0x81-0x84) and its
# half-width katakana.
for lead in range(0x81, 0x85):
    for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
        try:
            chars.add(bytes([lead, trail]).decode('cp932'))
        except UnicodeDecodeError:
            pass
chars.update(bytes([b]).decode('cp932') for b in range(0xA1, 0xE0))
with open(out, 'w', encoding='utf-8') as f:
    f.write(''.join(sorted(chars)))

if len(sys.argv) > 4:
    autofit = os.path.join(sys.argv[3], 'src', 'autofit')
    hinter = set()
    for name in ('afblue.dat', 'afscript.h'):
        with open(os.path.join(autofit, name), encoding='utf-8') as f:
            for quoted in re.findall(r'"((?:[^"\\]|\\.)*)"', f.read()):
                # C escapes (\xE7\x94\xB0) are UTF-8 bytes.
                raw = re.sub(rb'\\x([0-9A-Fa-f]{2})', lambda m: bytes([int(m.group(1), 16)]),
                             quoted.encode('utf-8'))
                hinter.update(c for c in raw.decode('utf-8', 'replace')
                              if ord(c) >= 0x80 and c != '\ufffd' and storable(c))
    with open(sys.argv[4], 'w', encoding='utf-8') as f:
        f.write(''.join(sorted(hinter)))
    chars.update(hinter)
    with open(out, 'w', encoding='utf-8') as f:
        f.write(''.join(sorted(chars)))
