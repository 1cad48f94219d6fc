"""The five icons, set pixel by pixel on a 32 x 32 design: every shape is
decided at the pixel centres (no blurred downscale), outlined with one
pixel of ink, and kept to a handful of exact colours so the 16-colour
palette holds them. The same shapes drawn at another size (16 to 256
pixels) give the other images of each icon: sharp at 16 and 24, and from
48 up drawn four times finer and averaged, so the edges take alpha."""
import math

import numpy as np
from PIL import Image

import art

# The design is 32 units wide; these are the centres of the pixels being
# drawn, in design units (set by at_size).
YS, XS = np.mgrid[0:32, 0:32] + 0.5
SIZE = 32
# Outline thickness in pixels of the grid being drawn.
EDGE = 1

INK = (26, 22, 30)
SKIN = (240, 214, 176)
SKIN_SHADE = (206, 168, 128)
SKIN_LIGHT = (252, 238, 212)
SCALP = (214, 200, 188)
VERM = (206, 56, 34)
VERM_DARK = (150, 34, 24)
GOLD = (226, 180, 76)
GOLD_DARK = (164, 116, 40)
IVORY = (240, 226, 188)
IVORY_SHADE = (206, 184, 136)
WOOD = (150, 80, 40)
WOOD_DARK = (96, 46, 22)
WOOD_LIGHT = (196, 120, 62)
PAPER = (250, 244, 228)


class Icon:
    def __init__(self):
        self.rgb = np.zeros((SIZE, SIZE, 3), np.uint8)
        self.opaque = np.zeros((SIZE, SIZE), bool)

    def fill(self, mask, colour):
        mask = np.asarray(mask, bool)
        self.rgb[mask] = colour
        self.opaque |= mask

    def _cells(self, x, y):
        """The pixels of design pixel (x, y) at this size."""
        if SIZE <= 32:
            px = int(x * SIZE // 32)
            py = int(y * SIZE // 32)
            return slice(py, py + 1), slice(px, px + 1)
        k = SIZE // 32
        return slice(y * k, (y + 1) * k), slice(x * k, (x + 1) * k)

    def px(self, pts, colour):
        for x, y in pts:
            if 0 <= x < 32 and 0 <= y < 32:
                cell = self._cells(x, y)
                self.rgb[cell] = colour
                self.opaque[cell] = True

    def clear(self, x, y):
        self.opaque[self._cells(x, y)] = False

    def outline(self, shape, colour=INK):
        """Ink on the shape's own edge (4-neighbourhood), EDGE pixels deep."""
        inner = shape
        for _ in range(EDGE):
            inner = _erode(inner)
        self.fill(shape & ~inner, colour)

    def rgba(self):
        out = np.zeros((SIZE, SIZE, 4), np.uint8)
        out[:, :, :3] = self.rgb
        out[:, :, 3] = self.opaque * 255
        return out


def _erode(m):
    p = np.pad(m, 1)
    return m & p[:-2, 1:-1] & p[2:, 1:-1] & p[1:-1, :-2] & p[1:-1, 2:]


def _ellipse(cx, cy, rx, ry, rot=0.0):
    c, s = math.cos(rot), math.sin(rot)
    dx, dy = XS - cx, YS - cy
    u, v = dx * c + dy * s, -dx * s + dy * c
    return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0


def _band(x0, y0, x1, y1, half):
    """Pixels within `half` of the segment (x0, y0)-(x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    t = np.clip(((XS - x0) * dx + (YS - y0) * dy) / (dx * dx + dy * dy), 0, 1)
    return np.hypot(XS - x0 - t * dx, YS - y0 - t * dy) <= half


def _line(x0, y0, x1, y1):
    n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    return sorted({(int(round(x0 + (x1 - x0) * i / max(n - 1, 1))),
                    int(round(y0 + (y1 - y0) * i / max(n - 1, 1)))) for i in range(n)})


def _head(ic, cx=15.5):
    """The shaven head, eyes closed in calm, ears out at the sides."""
    head = _ellipse(cx, 16.5, 10.6, 12.6)
    ears = _ellipse(cx - 10.6, 18, 2.0, 3.4) | _ellipse(cx + 10.6, 18, 2.0, 3.4)
    ic.fill(ears, SKIN_SHADE)
    ic.outline(ears, WOOD_DARK)
    ic.fill(head, SKIN)
    # shade on the right cheek and jaw, light on the brow
    ic.fill(head & (XS - cx > 5.5 - (YS - 16) * 0.15), SKIN_SHADE)
    ic.fill(head & _ellipse(cx - 3.5, 9, 4.2, 3.2), SKIN_LIGHT)
    # the shaven scalp: the faint grey of stubble over the crown
    scalp = head & (YS < 8.5 + 0.04 * (XS - cx) ** 2)
    ic.fill(scalp & ~_ellipse(cx - 3.5, 8.4, 4.0, 2.6), SCALP)
    ic.outline(head)
    x = int(cx - 0.5)
    # brows, the closed eyes as downward arcs, the nose and the mouth
    if SIZE >= 32:  # smaller, the brows would run into the eyes
        ic.px([(x - 7, 13), (x - 6, 12), (x - 5, 12), (x - 4, 12), (x - 3, 13)], INK)
        ic.px([(x + 4, 13), (x + 5, 12), (x + 6, 12), (x + 7, 12), (x + 8, 13)], INK)
    ic.px([(x - 7, 16), (x - 6, 17), (x - 5, 17), (x - 4, 17), (x - 3, 16)], INK)
    ic.px([(x + 4, 16), (x + 5, 17), (x + 6, 17), (x + 7, 17), (x + 8, 16)], INK)
    ic.px([(x + 1, 18), (x + 1, 19), (x + 1, 20), (x, 21), (x + 2, 21)], SKIN_SHADE)
    ic.px([(x, 21)], INK)
    ic.px([(x - 2, 24), (x - 1, 24), (x, 24), (x + 1, 24), (x + 2, 24), (x + 3, 24)], INK)
    ic.px([(x - 1, 25), (x, 25), (x + 1, 25), (x + 2, 25)], SKIN_SHADE)


def priest():
    ic = Icon()
    _head(ic)
    return ic.rgba()


def priest_on_seal():
    ic = Icon()
    disc = _ellipse(15.5, 15.5, 15.6, 15.6)
    ic.fill(disc, VERM)
    ic.fill(disc & ~_ellipse(15.5, 15.5, 14.2, 14.2), GOLD)
    ic.outline(disc, VERM_DARK)
    _head(ic)
    return ic.rgba()


def plectrum():
    """The lute plectrum on the diagonal: a narrow grip widening with
    curved sides into a broad blade with a gold striking edge."""
    ic = Icon()
    c = math.sqrt(0.5)
    u = ((XS - 16) + (16 - YS)) * c          # along, towards the upper right
    v = ((XS - 16) - (16 - YS)) * c          # across
    half = 2.0 + np.clip((u + 9) / 21.5, 0, 1) ** 1.15 * 8.6
    end = 12.8 - 0.012 * v ** 2
    shape = (u >= -16.5) & (u <= end) & (np.abs(v) <= half)
    ic.fill(shape, IVORY)
    ic.fill(shape & (v > half * 0.3), IVORY_SHADE)
    grip = shape & (u < -8)
    ic.fill(grip, VERM)
    ic.fill(grip & (v > 0.6), VERM_DARK)
    edge = shape & (u > end - 2.4)
    ic.fill(edge, GOLD)
    ic.fill(edge & (v > half * 0.3), GOLD_DARK)
    ic.outline(shape)
    # cord wound round the grip
    ic.fill(grip & (np.abs(u + 12.5) < 0.7) & ~(shape & ~_erode(shape)), GOLD)
    return ic.rgba()


def lute():
    """The biwa, lying on the diagonal: pear body, neck, bent-back pegbox."""
    ic = Icon()
    rot = math.pi / 4
    body = _ellipse(19.5, 19.5, 13.2, 9.0, rot)
    neck = _band(16, 16, 6.5, 6.5, 1.7)
    head = _band(6.5, 6.5, 3.2, 4.6, 1.8)
    ic.fill(neck | head, WOOD_DARK)
    ic.outline(neck | head)
    ic.fill(body, WOOD)
    ic.fill(body & _ellipse(17, 16, 7.5, 4.5, rot), WOOD_LIGHT)
    # the black plectrum guard across the body
    u = ((XS - 19.5) + (YS - 19.5)) / math.sqrt(2)
    ic.fill(body & (np.abs(u - 0.5) <= 1.9), INK)
    ic.outline(body)
    # crescent sound holes, bridge, strings, pegs
    ic.px([(22, 14), (23, 14), (24, 15)], INK)
    ic.px([(14, 22), (14, 23), (15, 24)], INK)
    ic.px([(24, 25), (25, 24), (25, 25), (26, 24), (24, 26), (26, 23)], INK)
    for k in (-1, 1):
        ic.px([(x + (1 if k > 0 else 0), x - (0 if k > 0 else 1)) for x in range(7, 25)
               if not (17 <= x <= 19)], GOLD)
    ic.px([(2, 7), (1, 6), (5, 2), (6, 1), (3, 2), (7, 4), (8, 3)], INK)
    ic.px([(1, 5), (6, 0), (8, 2)], GOLD)
    return ic.rgba()


def seal():
    """A vermilion seal with 墨 cut in white."""
    ic = Icon()
    sq = (XS > 1) & (XS < 31) & (YS > 1) & (YS < 31)
    ic.fill(sq, VERM)
    # a worn corner and nicks in the edge, as a stamped seal has
    ic.clear(2, 2)
    ic.clear(29, 29)
    ic.px([(2, 3), (3, 2), (29, 28), (28, 29)], VERM_DARK)
    ic.px([(x, 30) for x in range(4, 29, 7)] + [(30, y) for y in range(5, 29, 9)], VERM_DARK)
    inner = (XS > 3) & (XS < 29) & (YS > 3) & (YS < 29)
    ic.fill(sq & ~inner & ((XS + YS) % 9 < 1), VERM_DARK)
    k = max(1, -(-256 // SIZE))  # the glyph set at least 256 pixels wide
    r = SIZE * k / 32
    cov = art.text_mask(SIZE * k, SIZE * k, '墨', 'IPAGothic', 25 * r, 16 * r, 16.5 * r, anchor='c')
    cov = cov.reshape(SIZE, k, SIZE, k).mean(axis=(1, 3))
    ic.fill(inner & (cov >= 0.42), PAPER)
    return ic.rgba()


DRAW = {261: lambda: priest(), 262: lambda: priest_on_seal(), 263: lambda: plectrum(),
        291: lambda: lute(), 292: lambda: seal()}

# The sizes each icon holds in 32-bit colour with alpha, besides its 32 x 32
# 16-colour image.
SIZES = (16, 24, 32, 48, 256)


def at_size(n, fine):
    """Draws on an n x n grid (n a multiple of 32 when above it)."""
    global XS, YS, SIZE, EDGE
    YS, XS = (np.mgrid[0:n, 0:n] + 0.5) * (32.0 / n)
    SIZE = n
    EDGE = max(1, int(round(n / (32.0 * fine)) * fine)) if n > 32 else 1


def drawn(number, n):
    """Icon `number` as n x n RGBA; from 48 up four times finer, averaged."""
    fine = 4 if n > 32 else 1
    big = n * fine
    if big > 32:
        big = -(-big // 32) * 32
    at_size(big, fine)
    try:
        a = DRAW[number]().astype(np.float64)
    finally:
        at_size(32, 1)
    if big == n:
        return a.astype(np.uint8)
    # area average of big onto n (premultiplied, so no dark fringe)
    img = Image.fromarray(a.astype(np.uint8), 'RGBA')
    pre = a.copy()
    pre[:, :, :3] *= a[:, :, 3:] / 255.0
    chans = [np.asarray(Image.fromarray(pre[:, :, c].astype(np.float32), 'F')
                        .resize((n, n), Image.BOX)) for c in range(4)]
    del img
    alpha = chans[3]
    out = np.zeros((n, n, 4), np.uint8)
    for c in range(3):
        out[:, :, c] = np.clip(np.where(alpha > 0, chans[c] * 255.0 / np.maximum(alpha, 1e-6), 0)
                               + 0.5, 0, 255)
    out[:, :, 3] = np.clip(alpha + 0.5, 0, 255)
    return out


def icons():
    """The 32 x 32 design of each icon (its 16-colour image)."""
    return {n: DRAW[n]() for n in DRAW}


def icon_sizes():
    """Every icon at every size of SIZES."""
    return {number: {n: drawn(number, n) for n in SIZES} for number in DRAW}


def sizes_preview(path, sized):
    """Every image of every icon at its own size, on a chequer that shows
    the alpha, for the README."""
    gap = 12
    width = sum(SIZES) + gap * (len(SIZES) + 1)
    height = len(sized) * (max(SIZES) + gap) + gap
    ys, xs = np.mgrid[0:height, 0:width]
    out = np.where((((ys // 8) + (xs // 8)) % 2 == 0)[:, :, None], 150, 205).astype(np.float64)
    out = np.repeat(out, 3, axis=2)
    y = gap
    for number in sorted(sized):
        x = gap
        for n in SIZES:
            a = sized[number][n].astype(np.float64)
            al = a[:, :, 3:] / 255.0
            top = y + (max(SIZES) - n) // 2
            out[top:top + n, x:x + n] = a[:, :, :3] * al + out[top:top + n, x:x + n] * (1 - al)
            x += n + gap
        y += max(SIZES) + gap
    Image.fromarray(out.astype(np.uint8)).save(path, optimize=True)


def preview(path, scale=8):
    """All five side by side, enlarged, for looking at them."""
    ic = icons()
    row = np.full((32 * scale, 5 * (32 * scale + 8), 3), 90, np.uint8)
    for i, n in enumerate(sorted(ic)):
        a = ic[n]
        rgb = np.where(a[:, :, 3:] > 0, a[:, :, :3], 200).astype(np.uint8)
        row[:, i * (32 * scale + 8):i * (32 * scale + 8) + 32 * scale] = np.kron(rgb, np.ones((scale, scale, 1), np.uint8))
    Image.fromarray(row).save(path)
