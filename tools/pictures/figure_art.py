"""Drawings of the priest made from the label map: the divided figure of the
round, its warmer twin for the aftermath, and the larger drawings."""
import math

import cairo
import numpy as np

import art
from figure import SS, W4, H4, dilate, erode
from parts import FIG_H, FIG_W, FRONT_PARTS

GROUND = 252
FINE_PARTS = (17, 19, 20, 21, 22, 23, 26, 28, 29, 30, 31, 32, 42, 44, 45, 46, 47, 48, 51, 53,
              54, 55, 56, 57)
SKIN = np.array([250, 246, 238], dtype=np.float64)
SKIN_X = np.array([246, 233, 212], dtype=np.float64)
SCALP = np.array([226, 230, 236], dtype=np.float64)


def _up(a):
    return np.repeat(np.repeat(a, SS, axis=0), SS, axis=1)


def _down(a):
    h, w = a.shape[:2]
    return a.reshape(h // SS, SS, w // SS, SS, *a.shape[2:]).mean(axis=(1, 3))


def _distance_inside(m, n):
    """Steps (0..n) from each inside sub-pixel to the outside, capped at n."""
    d = np.zeros(m.shape, dtype=np.float64)
    cur = m.copy()
    for i in range(n):
        d += cur
        cur = erode(cur, 1, diag=(i % 2 == 1))
    return d


def _features(scale, extra=False):
    """Ink of the face and the small marks of the body, drawn with cairo in
    figure coordinates; returns coverage at the given scale."""
    w, h = int(FIG_W * scale), int(FIG_H * scale)

    def d(cr):
        cr.scale(scale, scale)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.set_source_rgba(0, 0, 0, 1)
        # closed eyes: a downward arc with a few lashes
        for cx in (91.6, 103.4):
            cr.set_line_width(0.9)
            cr.move_to(cx - 3.0, 40.2)
            cr.curve_to(cx - 1.5, 42.2, cx + 1.5, 42.2, cx + 3.0, 40.2)
            cr.stroke()
            cr.set_line_width(0.45)
            for t in (-1.6, 0.0, 1.6):
                cr.move_to(cx + t, 41.6)
                cr.line_to(cx + t * 1.25, 42.8)
                cr.stroke()
        # brows: short brush marks lifted at the outer end
        cr.set_line_width(1.0)
        cr.move_to(88.8, 37.4)
        cr.curve_to(90.5, 36.2, 92.8, 36.0, 94.6, 36.8)
        cr.stroke()
        cr.move_to(100.4, 36.8)
        cr.curve_to(102.2, 36.0, 104.5, 36.2, 106.2, 37.4)
        cr.stroke()
        # nose and mouth
        cr.set_line_width(0.75)
        cr.move_to(97.6, 40.0)
        cr.curve_to(97.4, 42.5, 96.0, 44.5, 95.8, 45.6)
        cr.curve_to(96.6, 46.4, 98.2, 46.4, 99.2, 45.6)
        cr.stroke()
        cr.set_line_width(0.9)
        cr.move_to(94.2, 50.6)
        cr.curve_to(96.0, 51.5, 99.0, 51.5, 100.8, 50.6)
        cr.stroke()
        cr.set_line_width(0.5)
        cr.move_to(95.8, 53.6)
        cr.curve_to(96.8, 54.1, 98.2, 54.1, 99.2, 53.6)
        cr.stroke()
        # ears: the inner curl, a hook from the top of the rim into the bowl
        cr.set_line_width(0.5)
        cr.move_to(86.4, 39.4)
        cr.curve_to(84.6, 39.6, 84.2, 42.4, 85.4, 44.2)
        cr.stroke()
        cr.move_to(108.4, 38.6)
        cr.curve_to(110.4, 38.8, 110.9, 41.8, 109.6, 43.8)
        cr.stroke()
        # collarbones, nipples, navel, knees, ankles
        cr.set_line_width(0.6)
        for a, b, c in (((90.0, 66.0), (84.0, 63.8), (78.5, 64.5)),
                        ((105.0, 66.0), (111.0, 63.8), (116.5, 64.5))):
            cr.move_to(*a)
            cr.curve_to(b[0], b[1], b[0], b[1], *c)
            cr.stroke()
        for cx in (86.5, 110.0):
            cr.arc(cx, 84.0, 0.9, 0, 2 * math.pi)
            cr.fill()
        cr.set_line_width(0.6)
        cr.move_to(79.5, 90.0)
        cr.curve_to(84.0, 95.0, 91.0, 95.5, 96.0, 92.5)
        cr.stroke()
        cr.move_to(117.5, 90.0)
        cr.curve_to(113.0, 95.0, 106.0, 95.5, 101.0, 92.5)
        cr.stroke()
        cr.arc(98.0, 117.0, 1.0, 0, 2 * math.pi)
        cr.stroke()
        for (ax, ay), (bx, by) in (((58.5, 180.0), (63.0, 184.5)), ((140.5, 180.0), (136.0, 184.5)),
                                   ((27.0, 224.0), (30.5, 226.5)), ((172.0, 224.0), (168.5, 226.5))):
            cr.move_to(ax, ay)
            cr.curve_to(ax + 1.5, ay + 3.0, bx - 2.0, by, bx, by)
            cr.stroke()
        if extra:
            # the aftermath figure: a hint of the lines of sutra on the skin
            rng = np.random.RandomState(11)
            cr.set_line_width(0.35)
            for cx in np.arange(3.0, 197.0, 3.1):
                y = 2.0 + rng.rand() * 3
                while y < 258:
                    ln = 0.8 + rng.rand() * 1.2
                    cr.move_to(cx + rng.randn() * 0.15, y)
                    cr.line_to(cx + rng.randn() * 0.25, y + ln)
                    y += ln + 0.9 + rng.rand() * 0.9
            cr.stroke()
    return art.mask_from(w, h, d)


def _mir(pts):
    return [(199.0 - x, y) for x, y in pts]


def _anatomy(scale):
    """Pale brush hints of the muscles: biceps, elbow, forearm, the ribs of
    the belly, knees, calves, shins, knuckles and toe joints."""
    w, h = int(FIG_W * scale), int(FIG_H * scale)
    strokes = [
        # biceps and the elbow crease, forearm muscle
        ([(70.0, 65.5), (63.5, 60.0), (56.5, 55.0)], 0.55),
        ([(52.5, 47.5), (49.5, 49.0)], 0.5),
        ([(47.0, 43.5), (40.5, 38.5), (33.5, 31.5)], 0.45),
        ([(29.0, 27.5), (26.0, 30.0)], 0.45),
        # ribs under the chest, the line down the belly, the rectus marks
        ([(80.0, 98.0), (84.5, 99.0)], 0.45),
        ([(97.8, 104.0), (97.8, 112.0)], 0.5),
        ([(91.5, 108.0), (95.5, 108.6)], 0.45),
        ([(92.0, 114.0), (95.6, 114.4)], 0.45),
        ([(81.0, 106.0), (82.0, 114.0), (81.5, 120.0)], 0.45),
        # thigh: the long muscle ending in a teardrop over the knee
        ([(84.5, 142.5), (77.0, 156.0), (69.0, 170.5)], 0.45),
        ([(69.5, 169.0), (66.5, 175.0), (63.8, 176.5)], 0.5),
        # the kneecap
        ([(56.0, 176.0), (58.5, 180.0), (62.5, 181.5), (64.5, 178.0)], 0.55),
        # calf bulge and shin bone
        ([(61.0, 189.0), (55.0, 197.0), (47.5, 206.0)], 0.45),
        ([(54.0, 188.5), (47.0, 199.0), (38.5, 212.5)], 0.4),
        # ankle bone
        ([(30.0, 224.5), (31.5, 227.0)], 0.5),
    ]
    left_only = [
        # the rib marks of the other side of the belly
        ([(101.5, 108.6), (105.5, 108.0)], 0.45),
        ([(101.4, 114.4), (105.0, 114.0)], 0.45),
    ]

    def d(cr):
        cr.scale(scale, scale)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        for pts, lw in strokes:
            for p in (pts, _mir(pts)):
                if p is not pts and pts[0][1] > 103 and pts[0][1] < 116 and pts[0][0] > 88:
                    continue
                cr.set_line_width(lw)
                art.catmull(cr, p)
                cr.stroke()
        for pts, lw in left_only:
            cr.set_line_width(lw)
            art.catmull(cr, pts)
            cr.stroke()
    return art.mask_from(w, h, d)


DIGITS = (19, 20, 21, 22, 23, 28, 29, 30, 31, 32, 44, 45, 46, 47, 48, 53, 54, 55, 56, 57)


def _reading_band(xs, ys):
    """1 over the head where the readings above a line's fourth character
    fall (the round screen's y 95 to 111, x 230 to 290), fading to 0 around."""
    inner = np.clip((np.abs(ys - 43.0) - 8.5) / 2.0, 0, 1)
    side = np.clip((np.abs(xs - 97.5) - 15.0) / 3.0, 0, 1)
    return (1 - inner) * (1 - side)


def draw_divided(fig, warm=False, divided=True):
    """The figure at its own size as RGB. Plain: ground exactly 252 outside the
    silhouette. Warm: the aftermath figure, inked one pixel beyond the outline
    and set on a dark ground, so every outline-mask pixel is drawn figure."""
    L4 = fig.L4.copy()
    sil1 = _up(fig.sil_x if warm else fig.sil)
    inside = (L4 >= 0) & _up(fig.sil)
    L4[~inside] = -1
    skin = SKIN_X if warm else SKIN
    img = np.empty((H4, W4, 3))
    img[:] = skin
    # shaven scalp: a cool wash above the brow
    scalp = inside & (L4 == 0)
    ys = (np.mgrid[0:H4, 0:W4][0] + 0.5) / SS
    sc = np.clip((35.0 - ys) / 7.0, 0, 1) * scalp
    img = art.over(img, SCALP if not warm else np.array([214, 206, 200]), sc * 0.8)
    # soft ink wash just inside the outline, for volume
    dist = _distance_inside(inside, 10)
    wash = np.clip(1 - dist / 10.0, 0, 1) ** 1.6 * inside
    noise = art.fbm(H4, W4, 5, 24, 3)
    img = art.over(img, art.INK, wash * (0.16 if warm else 0.10) * (0.7 + 0.6 * noise))
    # the outline: a brush line whose weight swells and thins
    wgt = 3.0 + 3.2 * art.fbm(H4, W4, 7, 50, 2) ** 1.5
    # hands, feet and the head take a finer brush, or the fingers drown in ink
    fine = np.isin(L4, FINE_PARTS)
    wgt = np.where(fine, 1.9 + 0.6 * art.fbm(H4, W4, 8, 20, 2), wgt)
    wgt = np.where(np.isin(L4, (0, 1, 2, 3, 4, 58, 59, 6)), 2.4, wgt)
    if warm:
        outer = _distance_inside(~inside, 10)
        ink_out = (~inside) & (outer <= wgt * 0.9) & sil1
        ink_in = inside & (dist <= wgt * 0.8)
        outline = ink_out | ink_in
    else:
        outline = inside & (dist <= wgt)
    # dividing lines: where two front parts meet
    diff = np.zeros_like(inside)
    diff[:, :-1] |= (L4[:, :-1] != L4[:, 1:])
    diff[:-1, :] |= (L4[:-1, :] != L4[1:, :])
    diff &= inside
    divide = diff.copy()
    if not divided:
        divide[:] = False
    xs = (np.mgrid[0:H4, 0:W4][1] + 0.5) / SS
    face = (ys < 56) & (ys > 27) & (xs > 82) & (xs < 113)
    # fingers and toes join their hand or foot with a faint line only, so
    # they read as part of it rather than as loose strokes
    near = ~np.isin(L4, (16, 25, 41, 50))
    finger_line = dilate(np.isin(L4, DIGITS[:10]), 2) & near
    toe_line = dilate(np.isin(L4, DIGITS[10:]), 2) & near
    # the face's part lines are the faintest: drawn firmly they cross it
    # like a visor from ear to ear
    img = art.over(img, art.INK, divide * np.where(face, 0.16, np.where(
        finger_line, 0.3, np.where(toe_line, 0.7, 0.8))))
    # on the round screen the readings of a line's fourth character sit on
    # the face (figure y 35 to 51): its ink is lighter there, so the kana
    # stay readable over it
    ink = 1.0 if warm else 1.0 - 0.55 * _reading_band(xs, ys)
    img = art.over(img, art.INK, outline * ink)
    feat = _features(SS, extra=warm)
    img = art.over(img, art.INK, feat * ink)
    hint = _anatomy(SS) * inside
    img = art.over(img, art.INK, hint * 0.42)
    small = _down(img)
    if warm:
        ground = np.array([18, 20, 32], dtype=np.float64)
        cov = _down(((inside | outline) & sil1).astype(float))[:, :, None]
        small = small * cov + ground * (1 - cov)
        # where the 4x coverage is partial, the colours were averaged with skin
        # of the cut-off part; redo the blend from the inked coverage
        ring = fig.sil_x & ~fig.sil
        c = np.maximum(cov[:, :, 0], 0.7)[:, :, None]
        small[ring] = (art.INK * c + ground * (1 - c))[ring]
        small[~fig.sil_x] = ground
    else:
        cov = _down(inside.astype(float))[:, :, None]
        small = small * cov + GROUND * (1 - cov)
        small[~fig.sil] = GROUND
    res = art.to_u8(small)
    if not warm:
        res[~fig.sil] = GROUND
    return res


def draw_large(fig, w, h, divided, seed):
    """A larger drawing on washi, scaled from the same map."""
    from PIL import Image
    base = draw_divided(fig, warm=True) if divided else draw_whole(fig)
    scale = min((w - 20) / FIG_W, (h - 24) / FIG_H)
    fw, fh = int(FIG_W * scale), int(FIG_H * scale)
    im = Image.fromarray(base).resize((fw, fh), Image.LANCZOS)
    sil = Image.fromarray((fig.sil_x * 255).astype(np.uint8)).resize((fw, fh), Image.LANCZOS)
    a = np.asarray(sil, dtype=np.float64) / 255.0
    bg = art.paper(h, w, seed)
    ox, oy = (w - fw) // 2, (h - fh) // 2
    region = bg[oy:oy + fh, ox:ox + fw]
    bg[oy:oy + fh, ox:ox + fw] = art.over(region, np.asarray(im, dtype=np.float64), a)
    return art.to_u8(bg)


def draw_whole(fig):
    """The undivided figure: outline and features only."""
    return draw_divided(fig, warm=True, divided=False)
