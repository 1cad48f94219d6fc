"""The five 32 x 32 icons, set pixel by pixel: every shape is decided at the
pixel centres (no blurred downscale), outlined with one pixel of ink, and
kept to a handful of exact colours so the 16-colour palette holds them."""
import math

import numpy as np
from PIL import Image

import art

YS, XS = np.mgrid[0:32, 0:32] + 0.5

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
        self.rgb = np.zeros((32, 32, 3), np.uint8)
        self.opaque = np.zeros((32, 32), bool)

    def fill(self, mask, colour):
        mask = np.asarray(mask, bool)
        self.rgb[mask] = colour
        self.opaque |= mask

    def px(self, pts, colour):
        for x, y in pts:
            if 0 <= x < 32 and 0 <= y < 32:
                self.rgb[y, x] = colour
                self.opaque[y, x] = True

    def outline(self, shape, colour=INK):
        """Ink on the shape's own edge pixels (4-neighbourhood)."""
        self.fill(shape & ~_erode(shape), colour)

    def rgba(self):
        out = np.zeros((32, 32, 4), np.uint8)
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
    ic.opaque[2, 2] = ic.opaque[29, 29] = False
    ic.px([(2, 3), (3, 2), (29, 28), (28, 29)], VERM_DARK)
    ic.px([(x, 30) for x in range(4, 29, 7)] + [(30, y) for y in range(5, 29, 9)], VERM_DARK)
    inner = (XS > 3) & (XS < 29) & (YS > 3) & (YS < 29)
    ic.fill(sq & ~inner & ((XS + YS) % 9 < 1), VERM_DARK)
    cov = art.text_mask(32 * 8, 32 * 8, '墨', 'IPAGothic', 25 * 8, 16 * 8, 16.5 * 8, anchor='c')
    cov = cov.reshape(32, 8, 32, 8).mean(axis=(1, 3))
    ic.fill(inner & (cov >= 0.42), PAPER)
    return ic.rgba()


def icons():
    return {261: priest(), 262: priest_on_seal(), 263: plectrum(), 291: lute(), 292: seal()}


def preview(path, scale=8):
    """All five side by side, enlarged, for looking at them."""
    ic = icons()
    row = np.full((32 * scale, 5 * (32 * scale + 8), 3), 90, np.uint8)
    for i, n in enumerate(sorted(ic)):
        a = ic[n]
        rgb = np.where(a[:, :, 3:] > 0, a[:, :, :3], 200).astype(np.uint8)
        row[:, i * (32 * scale + 8):i * (32 * scale + 8) + 32 * scale] = np.kron(rgb, np.ones((scale, scale, 1), np.uint8))
    Image.fromarray(row).save(path)
