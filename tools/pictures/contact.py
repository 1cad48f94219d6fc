"""The contact sheet: every picture, the masks as a grid, and the figure as
the game composes it in a round and on the aftermath picture."""
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from parts import FIG_H, FIG_W, PARTS, rect, outline_rect

FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'


def tint(canvas, mask, x, y, t):
    """The game's blend: a channel brighter than the target drops to it, a
    darker one rises halfway."""
    h, w = mask.shape
    reg = canvas[y:y + h, x:x + w].astype(np.int32)
    tt = np.array(t, dtype=np.int32)
    new = np.where(reg > tt, tt, (tt + reg) // 2)
    reg[mask] = new[mask]
    canvas[y:y + h, x:x + w] = reg.astype(np.uint8)


def round_composite(fig, bun, background, statuses, current):
    canvas = bun.copy()
    for k, st in statuses.items():
        x0, y0, _, _ = rect(k)
        tint(canvas, fig.masks[k], x0, y0, (255, 255, 150) if st else (220, 220, 220))
    x0, y0, _, _ = rect(current)
    tint(canvas, fig.masks[current], x0, y0, (200, 100, 100))
    screen = background[:, :, :].copy()
    if screen.shape[0] < 400:
        screen = np.concatenate([screen, np.zeros((400 - screen.shape[0], 480, 3), np.uint8)])
    region = screen[60:60 + FIG_H, 150:150 + FIG_W]
    sil = fig.sil
    # OR with the silhouette, then AND with the canvas
    region = np.where(sil[:, :, None], 255, region) & canvas
    screen[60:60 + FIG_H, 150:150 + FIG_W] = region
    return screen


def aftermath_composite(fig, bunx, haikei, written):
    from parts import BACK_PARTS
    screen = haikei.copy()
    canvas = screen[60:60 + FIG_H, 140:140 + FIG_W].copy()
    cov = np.zeros((FIG_H, FIG_W), bool)
    for k in written:
        ox, oy, _, _ = outline_rect(k)
        m = fig.outline_masks[k]
        ys, xs = np.nonzero(m)
        for yy, xx in zip(ys + oy, xs + ox):
            if not cov[yy, xx]:
                canvas[yy, xx] = bunx[yy, xx]
        if k not in BACK_PARTS:
            x0, y0, _, _ = rect(k)
            tint(canvas, fig.masks[k], x0, y0, (253, 202, 138))
            mh, mw = fig.masks[k].shape
            cov[y0:y0 + mh, x0:x0 + mw] |= fig.masks[k]
    screen[60:60 + FIG_H, 140:140 + FIG_W] = canvas
    return screen


def mask_grid(fig, outline):
    cell = 64
    cols = 12
    img = Image.new('RGB', (cols * cell, 10 * cell), (235, 235, 235))
    d = ImageDraw.Draw(img)
    f = ImageFont.truetype(FONT, 8)
    for k in range(60):
        m = fig.outline_masks[k] if outline else fig.masks[k]
        h, w = m.shape
        s = max(1, min(52 // max(w, 1), 52 // max(h, 1)))
        a = np.where(m, 0, 255).astype(np.uint8)
        tile = Image.fromarray(a).resize((w * s, h * s), Image.NEAREST).convert('RGB')
        cx, cy = (k % cols) * cell, (k // cols) * 2 * cell // 2 * 1
        cy = (k // cols) * cell * 2 if False else (k // cols) * (cell * 10 // 5)
        ox, oy = cx + 2, cy + 10
        img.paste(tile, (ox, oy))
        d.rectangle([ox - 1, oy - 1, ox + w * s, oy + h * s], outline=(200, 60, 40))
        d.text((cx + 2, cy), ('L_' if outline else '') + '%d %dx%d' % (k, w, h), fill=(0, 0, 0), font=f)
    return img


def sheet(fig, out, icons, path, docs):
    bg = (16, 16, 20)
    W = 1500
    f = ImageFont.truetype(FONT, 13)
    items = []

    def add(name, arr, scale=1):
        im = Image.fromarray(arr)
        if scale != 1:
            im = im.resize((im.width * scale, im.height * scale), Image.NEAREST)
        items.append((name, im))

    add('BUNKATSU x2', out['BUNKATSU'], 2)
    add('BUNKATSUX x2', out['BUNKATSUX'], 2)
    add('BUNMASK x2', (fig.sil * 255).astype(np.uint8), 2)
    statuses = {k: (k % 3 != 2) for k in range(0, 24)}
    rc = round_composite(fig, out['BUNKATSU'], out['HAIKEI2'], statuses, 24)
    add('round: HAIKEI2, parts 0-23 judged, 24 red', rc)
    written = [k for k in range(60) if k % 5 != 3]
    am = aftermath_composite(fig, out['BUNKATSUX'], out['HAIKEI'], written)
    add('aftermath: 48 parts written', am)
    # Every mode's background, as many as the mode table names, in mode order.
    modes = [n for n in out if n.startswith('HAIKEI') and n[len('HAIKEI'):].isdigit()]
    for n in (['LOGO', 'BIWA', 'HAIKEI'] + modes +
              ['PERFECT1', 'PERFECT2', 'PERFECT3', 'PERFECT4', 'PERFECT5', 'PERFECT6',
               'PERFECT6A', 'KANZEN', 'SAISYUU']):
        add(n, out[n])
    add('BACHI x4', out['BACHI'], 4)
    for n in sorted(icons):
        ic = icons[n]
        add('icon %d x3' % n, np.where(ic[:, :, 3:] > 0, ic[:, :, :3], 40).astype(np.uint8), 3)
    add('part masks', np.asarray(mask_grid(fig, False)))
    add('outline masks', np.asarray(mask_grid(fig, True)))
    # shelf layout
    x = y = 10
    rowh = 0
    pos = []
    for name, im in items:
        if x + im.width > W - 10:
            x = 10
            y += rowh + 26
            rowh = 0
        pos.append((x, y, name, im))
        x += im.width + 14
        rowh = max(rowh, im.height)
    H = y + rowh + 30
    sheet_img = Image.new('RGB', (W, H), bg)
    d = ImageDraw.Draw(sheet_img)
    for x, y, name, im in pos:
        sheet_img.paste(im, (x, y + 16))
        d.text((x, y), name, fill=(220, 210, 180), font=f)
    sheet_img.save(path)
    Image.fromarray(rc).save(os.path.join(docs, 'round_preview.png'))
    Image.fromarray(am).save(os.path.join(docs, 'aftermath_preview.png'))
