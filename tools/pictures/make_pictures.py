#!/usr/bin/python3
"""Draws every picture and icon of the game into resources/ and writes the
resource script that lists them, plus a contact sheet under docs/pictures/.

Run: /usr/bin/python3 tools/pictures/make_pictures.py   (deterministic)
Needs Debian's python3-cairo, python3-numpy and python3-pil.
"""
import os
import re
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bmpio  # noqa: E402
import figure_art  # noqa: E402
import icons as icon_art  # noqa: E402
import round_art  # noqa: E402
import scenes  # noqa: E402
from figure import Figure  # noqa: E402
from parts import PARTS  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
RES = os.path.join(ROOT, 'resources')
DOCS = os.path.join(ROOT, 'docs', 'pictures')



def mode_backgrounds():
    """The round background of each play mode, in mode order, as the game's
    mode table names them: a new mode gets its picture from its row."""
    src = open(os.path.join(ROOT, 'content', 'mode_table.cpp'), encoding='utf-8').read()
    rows = re.search(r'kModesSource\[\] = \{(.*?)\n\};', src, re.S).group(1)
    return re.findall(r'"(HAIKEI\d+)"', rows)


MODE_BACKGROUNDS = mode_backgrounds()
PICTURE_ORDER = (['BUNKATSU', 'BUNMASK', 'BUNKATSUX', 'BACHI', 'BACHIMASK', 'BIWA', 'LOGO',
                  'KANZEN', 'SAISYUU', 'HAIKEI'] + MODE_BACKGROUNDS +
                 ['PERFECT1', 'PERFECT2', 'PERFECT3', 'PERFECT4', 'PERFECT5', 'PERFECT6',
                  'PERFECT6A'])
ICONS = [261, 262, 263, 291, 292]


def write_rc(path):
    lines = ['// Pictures and icons of Sumibara, drawn by tools/pictures/make_pictures.py.',
             '// Bitmap resources are named by their file names; icon groups by number.',
             '']
    for n in ICONS:
        lines.append('%d ICON "icon%d.ico"' % (n, n))
    lines.append('')
    for name in PICTURE_ORDER:
        lines.append('%s BITMAP "%s.bmp"' % (name, name))
    lines.append('')
    for p in PARTS:
        lines.append('%s BITMAP "%s.bmp"' % (p[1], p[1]))
    lines.append('')
    for p in PARTS:
        lines.append('L_%s BITMAP "L_%s.bmp"' % (p[1], p[1]))
    with open(path, 'w', newline='\r\n') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    os.makedirs(RES, exist_ok=True)
    os.makedirs(DOCS, exist_ok=True)
    fig = Figure()
    out = {}

    def res(name):
        return os.path.join(RES, name + '.bmp')

    # the figure, its silhouette and the 120 masks
    bun = figure_art.draw_divided(fig)
    bmpio.write_8bit(res('BUNKATSU'), bun, keep=[(252, 252, 252)], keep_mask=~fig.sil,
                     dither=False)
    bunx = figure_art.draw_divided(fig, warm=True)
    bmpio.write_8bit(res('BUNKATSUX'), bunx, dither=False)
    bmpio.write_mask(res('BUNMASK'), fig.sil, part_white=True)
    for p in PARTS:
        bmpio.write_mask(res(p[1]), fig.masks[p[0]])
        bmpio.write_mask(res('L_' + p[1]), fig.outline_masks[p[0]])
    out['BUNKATSU'], out['BUNKATSUX'] = bun, bunx

    kanzen = figure_art.draw_large(fig, 270, 354, divided=False, seed=41)
    saisyuu = figure_art.draw_large(fig, 270, 352, divided=True, seed=42)
    bmpio.write_8bit(res('KANZEN'), kanzen)
    bmpio.write_8bit(res('SAISYUU'), saisyuu)
    out['KANZEN'], out['SAISYUU'] = kanzen, saisyuu

    bachi, bachi_shape = scenes.bachi()
    bmpio.write_8bit(res('BACHI'), bachi, keep=[(255, 255, 255)], keep_mask=~bachi_shape,
                     dither=False)
    bmpio.write_mask(res('BACHIMASK'), bachi_shape, part_white=True)
    out['BACHI'] = bachi

    for name, fn, kw in (('LOGO', scenes.logo, {}), ('BIWA', scenes.biwa, {}),
                         ('HAIKEI', scenes.haikei, {})):
        out[name] = fn(**kw)
        bmpio.write_8bit(res(name), out[name])
    for mode, name in enumerate(MODE_BACKGROUNDS):
        out[name] = round_art.round_background(mode)
        bmpio.write_8bit(res(name), out[name])
    for i, (w, h) in enumerate(((450, 298), (450, 297), (450, 293), (450, 296), (450, 294)), 1):
        name = 'PERFECT%d' % i
        out[name] = scenes.finale(i, w, h)
        bmpio.write_bmp(res(name), out[name], 24)
    out['PERFECT6'] = scenes.closing(large=False)
    out['PERFECT6A'] = scenes.closing(large=True)
    bmpio.write_8bit(res('PERFECT6'), out['PERFECT6'])
    bmpio.write_8bit(res('PERFECT6A'), out['PERFECT6A'])

    icons = icon_art.icons()
    sized = icon_art.icon_sizes()
    for n in ICONS:
        bmpio.write_ico(os.path.join(RES, 'icon%d.ico' % n), icons[n], sized[n])
    icon_art.sizes_preview(os.path.join(DOCS, 'icons.png'), sized)

    write_rc(os.path.join(RES, 'sumibara.rc'))

    # the sheet shows the pictures as stored, palettes and all
    from PIL import Image
    for name in list(out):
        out[name] = np.asarray(Image.open(res(name)).convert('RGB'))

    import contact
    contact.sheet(fig, out, icons, os.path.join(DOCS, 'contact_sheet.png'), DOCS)


if __name__ == '__main__':
    main()
