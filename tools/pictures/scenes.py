"""The pictures around the figure: title lettering, lute, plectrum, the
backgrounds and the finale, in one manner: sumi ink on washi, a temple at
night, touches of gold leaf and vermilion."""
import math

import cairo
import numpy as np

import art
from art import GOLD, GOLD_DARK, INDIGO, INK, VERMILION, WASHI

NIGHT_TOP = np.array([10, 12, 30], dtype=np.float64)
NIGHT_LOW = np.array([34, 40, 74], dtype=np.float64)


# --- building blocks --------------------------------------------------------

def night_sky(h, w, seed, top=NIGHT_TOP, low=NIGHT_LOW, stars=True):
    ys = np.linspace(0, 1, h)[:, None, None]
    img = top * (1 - ys) + low * ys
    img = np.repeat(img, w, axis=1)
    cloud = art.fbm(h, w, seed, 90, 4)
    img = img * (0.85 + 0.3 * cloud[:, :, None])
    grain = art.fbm(h, w, seed + 9, 2, 1) - 0.5
    img += grain[:, :, None] * 6
    if stars:
        rng = np.random.RandomState(seed)
        for _ in range(int(w * h / 1400)):
            x, y = rng.randint(0, w), rng.randint(0, int(h * 0.6))
            b = rng.rand() ** 3
            img[y, x] = img[y, x] * (1 - b) + np.array([230, 225, 200]) * b
    return img


def moon(img, cx, cy, r, seed, glow=2.6, colour=(238, 228, 196)):
    h, w = img.shape[:2]
    ys, xs = np.mgrid[0:h, 0:w]
    d = np.hypot(xs - cx, ys - cy)
    halo = np.clip(1 - (d - r) / (r * glow), 0, 1) ** 2.2 * (d > r - 1)
    img = art.over(img, np.array([150, 140, 120]), halo * 0.45)
    disc = np.clip(r - d + 0.5, 0, 1)
    tex = art.fbm(h, w, seed, max(2, r / 3), 3)
    col = np.array(colour, dtype=np.float64)[None, None, :] * (0.9 + 0.14 * tex[:, :, None])
    return art.over(img, col, disc)


def ridge(w, h, base, amp, seed, scale=90.0):
    """Coverage of the land below an ink ridge line."""
    n = art.fbm(1, w, seed, scale, 4)[0] if False else art.fbm(8, w, seed, scale, 4)[4]
    top = base - amp * (n - 0.5) * 2
    ys = np.arange(h)[:, None]
    return np.clip(ys - top[None, :] + 0.5, 0, 1)


def ink_mountains(img, seed, layers, colour=INK):
    """Layers of (base, amp, strength, scale): far ones pale, near ones dark,
    each fading downwards like a wash."""
    h, w = img.shape[:2]
    for i, (base, amp, strength, scale) in enumerate(layers):
        m = ridge(w, h, base, amp, seed + i * 7, scale)
        ys = np.arange(h)[:, None]
        fade = np.clip(1 - (ys - base) / (h * 0.5), 0.35, 1)
        tex = art.fbm(h, w, seed + 40 + i, 12, 3)
        img = art.over(img, colour, m * fade * strength * (0.8 + 0.4 * tex))
    return img


def path_fill(w, h, draw):
    return art.mask_from(w, h, draw)


def pagoda(cr, x, base, s, tiers=5):
    """A temple pagoda silhouette: tiers of curved eaves and a spire."""
    y = base
    width = 62 * s
    for i in range(tiers):
        bw = width * (1 - i * 0.11)
        th = 20 * s * (1 - i * 0.05)
        # body of the storey
        cr.rectangle(x - bw * 0.32, y - th, bw * 0.64, th)
        # eaves sweeping up at the ends
        ey = y - th
        cr.move_to(x - bw * 0.62, ey - 5 * s)
        cr.curve_to(x - bw * 0.45, ey + 1 * s, x - bw * 0.2, ey + 1.5 * s, x, ey + 1.5 * s)
        cr.curve_to(x + bw * 0.2, ey + 1.5 * s, x + bw * 0.45, ey + 1 * s, x + bw * 0.62, ey - 5 * s)
        cr.curve_to(x + bw * 0.4, ey - 4 * s, x + bw * 0.2, ey - 7 * s, x, ey - 8 * s)
        cr.curve_to(x - bw * 0.2, ey - 7 * s, x - bw * 0.4, ey - 4 * s, x - bw * 0.62, ey - 5 * s)
        cr.close_path()
        y = ey - 6 * s
    cr.rectangle(x - 1.3 * s, y - 34 * s, 2.6 * s, 34 * s)
    for k in range(7):
        cr.rectangle(x - 4 * s, y - 6 * s - k * 4 * s, 8 * s, 1.6 * s)
    cr.fill()


def hall(cr, x, base, s):
    """A temple hall: stone base, pillars and a great hipped roof."""
    w = 120 * s
    cr.rectangle(x - w * 0.5, base - 6 * s, w, 6 * s)
    cr.rectangle(x - w * 0.42, base - 30 * s, w * 0.84, 25 * s)
    ry = base - 30 * s
    cr.move_to(x - w * 0.66, ry - 2 * s)
    cr.curve_to(x - w * 0.5, ry + 3 * s, x - w * 0.3, ry + 3 * s, x, ry + 3 * s)
    cr.curve_to(x + w * 0.3, ry + 3 * s, x + w * 0.5, ry + 3 * s, x + w * 0.66, ry - 2 * s)
    cr.curve_to(x + w * 0.45, ry - 8 * s, x + w * 0.3, ry - 24 * s, x + w * 0.2, ry - 30 * s)
    cr.line_to(x - w * 0.2, ry - 30 * s)
    cr.curve_to(x - w * 0.3, ry - 24 * s, x - w * 0.45, ry - 8 * s, x - w * 0.66, ry - 2 * s)
    cr.close_path()
    cr.fill()
    # ridge ornaments (shibi)
    for sx in (-1, 1):
        cr.move_to(x + sx * w * 0.2, ry - 30 * s)
        cr.curve_to(x + sx * w * 0.23, ry - 36 * s, x + sx * w * 0.27, ry - 38 * s, x + sx * w * 0.26, ry - 31 * s)
        cr.close_path()
        cr.fill()


def pine(cr, x, y, s, seed):
    """An ink pine: a leaning trunk with flat clouds of needles."""
    rng = np.random.RandomState(seed)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    pts = [(x, y), (x + 6 * s, y - 30 * s), (x - 4 * s, y - 60 * s), (x + 10 * s, y - 90 * s)]
    art.brush_stroke(cr, pts, 7 * s, (0, 0, 0, 1), taper=(0.0, 0.6), seed=seed)
    for i in range(6):
        t = 0.3 + i * 0.13
        bx = x + (10 * s if i % 2 else -4 * s) * t
        by = y - 95 * s * t
        dirn = 1 if i % 2 else -1
        cr.save()
        cr.translate(bx + dirn * 18 * s, by)
        cr.scale(26 * s * (1.1 - t * 0.5), 7 * s)
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
        cr.fill()
        art.brush_stroke(cr, [(bx, by + 2 * s), (bx + dirn * 20 * s, by - 2 * s)], 2.4 * s,
                         (0, 0, 0, 1), seed=seed + i)


def figure_path(cr, pts):
    art.catmull(cr, pts, closed=True)
    cr.fill()


def scale_pts(pts, ox, oy, s, flip=False):
    return [((-px if flip else px) * s + ox, py * s + oy) for px, py in pts]


def gold_border(img, seed, inset=3, width=1.6):
    h, w = img.shape[:2]

    def d(cr):
        cr.set_line_width(width)
        cr.rectangle(inset + 0.5, inset + 0.5, w - 2 * inset - 1, h - 2 * inset - 1)
        cr.stroke()
    m = art.mask_from(w, h, d)
    return art.over(img, art.gold_texture(h, w, seed), m * 0.85)


# --- title lettering --------------------------------------------------------

def logo():
    w, h = 319, 150
    img = np.zeros((h, w, 3))
    # a faint wash of night mist behind the name
    mist = art.fbm(h, w, 3, 50, 3)
    ys, xs = np.mgrid[0:h, 0:w]
    fall = np.clip(1 - np.hypot((xs - 160) / 170.0, (ys - 70) / 70.0), 0, 1) ** 1.5
    img = art.over(img, np.array([34, 40, 80]), fall * (0.35 + 0.5 * mist))

    def name(cr):
        cr.select_font_face('Z003', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        cr.set_font_size(92)
        xb, yb, tw, th, _, _ = cr.text_extents('Sumibara')
        cr.move_to((w - tw) / 2 - xb - 4, 88)
        cr.text_path('Sumibara')
        cr.fill_preserve()
        cr.set_line_width(2.6)
        cr.stroke()
    cov = art.mask_from(w, h, name)
    cov = art.roughen(cov, 21, 0.45, 2.0)
    # dry-brush streaks along the writing direction
    streak = art.fbm(h, w, 8, 1.5, 1)
    streak = np.asarray(streak)
    stretch = art.blur(np.random.RandomState(4).rand(h, w), 0.6)
    dry = np.clip((art.blur(stretch, 0.5) - 0.62) * 6, 0, 1)
    col = np.array([244, 236, 214]) * (0.92 + 0.1 * art.fbm(h, w, 6, 8, 2)[:, :, None])
    img = art.over(img, col, cov * (1 - 0.55 * dry))
    # gold leaf caught in the ink and a few flakes around it
    g = art.gold_leaf(h, w, 13, 0.09, (1.2, 3.6), region=lambda x, y: 0.9 if 60 < y < 100 else 0.15)
    img = art.over(img, art.gold_texture(h, w, 5), g * 0.9)
    # a vermilion brush swash under the name
    surf, cr = art.cairo_layer(w, h)
    art.brush_stroke(cr, [(34, 112), (100, 106), (190, 108), (262, 102)], 6.5,
                     (0, 0, 0, 1), taper=(0.1, 0.55), seed=3, dry=0.6)
    sw = art.alpha_of(surf)
    img = art.over(img, VERMILION, sw * 0.85)
    # a seal: 墨ばら in a vermilion square
    sx, sy, ss = 268, 114, 30
    seal = art.mask_from(w, h, lambda cr: (cr.rectangle(sx, sy, ss, ss), cr.fill()))
    seal = art.roughen(seal, 31, 0.5, 1.5)
    chars = art.text_mask(w, h, '墨', 'IPAMincho', 21, sx + ss / 2, sy + ss / 2 - 1, anchor='c')
    img = art.over(img, VERMILION * 0.95, seal)
    img = art.over(img, np.array([246, 236, 214]), seal * chars * 0.95)
    sub = art.text_mask(w, h, 'すみばら', 'IPAMincho', 13, 170, 130, anchor='c')
    img = art.over(img, np.array([196, 170, 110]), sub * 0.9)
    return art.to_u8(img)


# --- the lute, lying above the title menu --------------------------------------

# The lute is drawn in its own frame: the axis runs along x with the tail of
# the body at +62 and the nut at -88; the frame is then turned so the head
# rises to the upper left and the whole instrument stays above the menu.
BIWA_AXIS = (118.0, 39.5, 0.15)      # centre in the picture, turn in radians

# upper half of the pear-shaped body, tail to neck; the lower half mirrors it
BIWA_BODY = [(62, 0), (60, -14), (52, -26.5), (38, -34), (18, -36), (-2, -31.5),
             (-20, -22), (-34, -12), (-44, -6.5)]


def _biwa_frame(cr):
    cx, cy, a = BIWA_AXIS
    cr.translate(cx, cy)
    cr.rotate(a)


def _biwa_mask(w, h, draw):
    return art.mask_from(w, h, lambda cr: (_biwa_frame(cr), draw(cr)))


def _biwa_body_path(cr):
    pts = BIWA_BODY + [(x, -y) for x, y in reversed(BIWA_BODY[1:])]
    art.catmull(cr, pts, closed=True)


def _biwa_uv(w, h):
    """Each picture pixel in the lute's own frame."""
    cx, cy, a = BIWA_AXIS
    ys, xs = np.mgrid[0:h, 0:w] + 0.5
    dx, dy = xs - cx, ys - cy
    return dx * math.cos(a) + dy * math.sin(a), -dx * math.sin(a) + dy * math.cos(a)


def _pine(cr, x, y, s):
    """A gold pine on the plectrum guard: a leaning trunk and fans of needles."""
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(1.5 * s)
    cr.move_to(x - 2 * s, y + 15 * s)
    cr.curve_to(x + 3 * s, y + 6 * s, x - 4 * s, y - 2 * s, x + 1 * s, y - 12 * s)
    cr.stroke()
    cr.set_line_width(0.7 * s)
    for bx, by, r, d in ((1, -12, 6.5, -1), (-1, -2, 7.5, 1), (0, 7, 6, -1), (2, -7, 4.5, 1)):
        px, py = x + bx * s, y + by * s
        cr.move_to(px, py)
        cr.line_to(px + d * r * 0.8 * s, py - 0.6 * s)
        cr.stroke()
        # a fan of needles above each branch
        for k in range(-4, 5):
            ang = -math.pi / 2 + k * 0.32
            fx = px + d * r * 0.6 * s
            cr.move_to(fx, py - 0.5 * s)
            cr.line_to(fx + math.cos(ang) * r * 0.55 * s, py - 0.5 * s + math.sin(ang) * r * 0.45 * s)
        cr.stroke()


def biwa():
    w, h = 195, 150
    ys, xs = np.mgrid[0:h, 0:w]
    u, v = _biwa_uv(w, h)
    img = np.zeros((h, w, 3))
    # the picture sits on a black screen: everything fades out before its edges
    edge = np.clip(np.minimum.reduce([xs / 22.0, (w - 1 - xs) / 22.0, ys / 18.0,
                                      (h - 1 - ys) / 18.0]), 0, 1) ** 1.5
    # moonlight pooling behind the body
    d = np.hypot((xs - 132) / 1.25, ys - 38)
    glow = np.clip(1 - d / 80.0, 0, 1) ** 1.8 * (0.7 + 0.3 * art.fbm(h, w, 23, 30, 3))
    img = art.over(img, np.array([38, 42, 78]), glow * 0.85 * edge)

    # wood: grain along the axis, a rounded belly lit from the upper right
    grain = art.fbm(h, w, 17, 3, 2)
    rings = 0.5 + 0.5 * np.sin(v * 0.9 + 6 * art.fbm(h, w, 31, 14, 2))
    wood = np.array([124, 62, 30], dtype=np.float64)[None, None, :]
    bm = _biwa_mask(w, h, lambda cr: (_biwa_body_path(cr), cr.fill()))
    belly = np.clip(1 - np.hypot((u - 22) / 44.0, (v + 8) / 34.0), 0, 1)
    wood_img = wood * (0.62 + 0.22 * rings[:, :, None] + 0.2 * grain[:, :, None])
    body_img = wood_img * (0.45 + 0.85 * belly[:, :, None])
    # a soft cast shadow under the body, on the dark ground
    shadow = art.blur(np.roll(np.roll(bm, 4, 0), 2, 1), 3.0) * (1 - bm)
    img = img * (1 - 0.6 * shadow[:, :, None])
    # a thin gold halo around the body where the moon catches its edge
    halo = np.clip(art.blur(bm, 2.2) - bm, 0, 1)
    img = art.over(img, GOLD * 0.8, halo * 0.5)

    # neck and the bent-back pegbox
    def neck(cr):
        cr.move_to(-36, -6.4)
        cr.line_to(-90, -4.6)
        cr.line_to(-90, 4.6)
        cr.line_to(-36, 6.4)
        cr.close_path()
        cr.fill()
    nm = _biwa_mask(w, h, neck)
    neck_img = wood_img * (0.55 + 0.3 * np.clip(1 - np.abs(v + 1.5) / 6.0, 0, 1)[:, :, None])
    img = art.over(img, neck_img, nm)

    def pegbox(cr):
        cr.translate(-90, 0)
        cr.rotate(-0.62)
        cr.move_to(2, -5)
        cr.curve_to(-8, -5.2, -18, -4.6, -26, -3.6)
        cr.curve_to(-29, -3.2, -29, 3.2, -26, 3.6)
        cr.curve_to(-18, 4.6, -8, 5.2, 2, 5)
        cr.close_path()
    hm = _biwa_mask(w, h, lambda cr: (pegbox(cr), cr.fill()))
    img = art.over(img, wood_img * 0.62, hm)
    # the slot of the pegbox, where the strings wind
    slot = _biwa_mask(w, h, lambda cr: (cr.translate(-90, 0), cr.rotate(-0.62),
                                        cr.rectangle(-21, -1.6, 18, 3.2), cr.fill()))
    img = art.over(img, np.array([18, 10, 8]), slot * 0.9)
    # four pegs, two a side, ivory-tipped lacquer
    for t, side in ((-7, -1), (-16, -1), (-11.5, 1), (-20.5, 1)):
        def peg(cr, t=t, side=side):
            cr.translate(-90, 0)
            cr.rotate(-0.62)
            cr.set_line_width(2.8)
            cr.set_line_cap(cairo.LINE_CAP_ROUND)
            cr.move_to(t, side * 2)
            cr.line_to(t - 1.8, side * 12.5)
            cr.stroke()
        img = art.over(img, np.array([46, 24, 16]), _biwa_mask(w, h, peg))
        def knob(cr, t=t, side=side):
            cr.translate(-90, 0)
            cr.rotate(-0.62)
            cr.arc(t - 1.9, side * 12.8, 1.9, 0, 2 * math.pi)
            cr.fill()
        img = art.over(img, np.array([210, 176, 112]), _biwa_mask(w, h, knob) * 0.9)

    # the body over the neck's root, its gold rim lit from the upper right
    img = art.over(img, body_img, bm)
    lit = np.clip(bm - np.roll(np.roll(bm, 2, 0), -2, 1), 0, 1)
    img = art.over(img, art.gold_texture(h, w, 4), art.blur(lit, 0.7) * bm * 0.85)
    rim = _biwa_mask(w, h, lambda cr: (_biwa_body_path(cr), cr.set_line_width(1.1), cr.stroke()))
    img = art.over(img, GOLD_DARK, rim * 0.75)

    # crescent sound holes either side of the strings: a disc with a slightly
    # smaller one cut out of it towards the strings, a new moon's sliver
    for hv in (-19.0, 19.0):
        toward = 1.0 if hv < 0 else -1.0
        outer = _biwa_mask(w, h, lambda cr, hv=hv: (cr.arc(-8, hv, 4.0, 0, 2 * math.pi), cr.fill()))
        inner = _biwa_mask(w, h, lambda cr, hv=hv, t=toward: (
            cr.arc(-8 + 0.6, hv + 2.3 * t, 3.7, 0, 2 * math.pi), cr.fill()))
        img = art.over(img, np.array([12, 6, 4]), outer * (1 - inner))

    # the plectrum guard: a black lacquer band across the body, a gold pine on it
    def guard(cr):
        cr.move_to(6, -40)
        cr.curve_to(9, -14, 9, 14, 6, 40)
        cr.line_to(34, 40)
        cr.curve_to(37, 14, 37, -14, 34, -40)
        cr.close_path()
    inner = _biwa_mask(w, h, lambda cr: (_biwa_body_path(cr), cr.fill()))
    inner = np.clip((art.blur(inner, 1.2) - 0.75) * 4, 0, 1)
    gm = _biwa_mask(w, h, lambda cr: (guard(cr), cr.fill())) * inner
    img = art.over(img, np.array([20, 15, 16]), gm)
    gline = _biwa_mask(w, h, lambda cr: (guard(cr), cr.set_line_width(0.8), cr.stroke())) * inner
    img = art.over(img, GOLD_DARK, gline * 0.8)
    pm = _biwa_mask(w, h, lambda cr: (_pine(cr, 20, 3, 1.5)))
    img = art.over(img, art.gold_texture(h, w, 2), pm * gm * 0.95)

    # frets: four tall blocks on the neck, lit face and shadowed side
    for fu in (-84.0, -74.0, -64.5, -55.0):
        def fret(cr, fu=fu):
            cr.rectangle(fu, -6.2, 2.6, 12.4)
            cr.fill()
        img = art.over(img, np.array([206, 172, 112]), _biwa_mask(w, h, fret))
        def fside(cr, fu=fu):
            cr.rectangle(fu + 2.0, -6.2, 1.3, 12.4)
            cr.fill()
        img = art.over(img, np.array([78, 50, 26]), _biwa_mask(w, h, fside))
    # the bridge, dark wood with gold caps
    br = _biwa_mask(w, h, lambda cr: (cr.rectangle(46, -10, 6, 20), cr.fill()))
    img = art.over(img, np.array([28, 16, 12]), br)
    brc = _biwa_mask(w, h, lambda cr: (cr.rectangle(46, -10, 6, 2), cr.rectangle(46, 8, 6, 2), cr.fill()))
    img = art.over(img, GOLD, brc * 0.8)
    # four strings from the bridge to the nut, silk white
    for i in range(4):
        vb, vn = -6 + i * 4.0, -3.3 + i * 2.2
        sm = _biwa_mask(w, h, lambda cr, vb=vb, vn=vn: (cr.set_line_width(0.6), cr.move_to(49, vb),
                                                        cr.line_to(-90, vn), cr.stroke()))
        img = art.over(img, np.array([236, 226, 198]), sm * 0.85)
    nut = _biwa_mask(w, h, lambda cr: (cr.rectangle(-91.5, -5, 2, 10), cr.fill()))
    img = art.over(img, np.array([214, 196, 150]), nut)

    # a vermilion silk cord from the pegbox, ending well above the cursor
    surf, cr = art.cairo_layer(w, h)
    art.brush_stroke(cr, [(20, 22), (15, 36), (19, 50), (16, 60)], 1.5, (0, 0, 0, 1),
                     taper=(0.0, 0.2), seed=2)
    img = art.over(img, VERMILION, art.alpha_of(surf) * 0.9)
    tassel = art.mask_from(w, h, lambda cr: (cr.move_to(16, 58), cr.line_to(12.5, 68),
                                             cr.line_to(19.5, 68), cr.close_path(), cr.fill()))
    img = art.over(img, VERMILION * 0.85, tassel)

    # the quiet band below: a little gold dust and a faint rule under the menu
    g = art.gold_leaf(h, w, 7, 0.03, (0.8, 2.2),
                      region=lambda x, y: 0.7 if (y > 134 or (y > 84 and x > 168)) else 0.0)
    img = art.over(img, art.gold_texture(h, w, 9), g * 0.6 * edge)
    surf, cr = art.cairo_layer(w, h)
    art.brush_stroke(cr, [(30, 140), (100, 139), (170, 141)], 1.4, (0, 0, 0, 1),
                     taper=(0.2, 0.5), seed=9, dry=0.5)
    img = art.over(img, GOLD, art.alpha_of(surf) * 0.55)
    # keep the text zone dark: a soft shadow behind the menu and the cursor
    zone = np.clip(1 - np.maximum(np.abs(xs - 92) / 92.0, np.abs(ys - 107) / 30.0), 0, 1)
    img = img * (1 - 0.85 * np.clip(zone * 2.5, 0, 1)[:, :, None])
    return art.to_u8(img)


# --- the plectrum cursor ---------------------------------------------------

def bachi():
    """The biwa's plectrum as it strikes: a slim handle from the lower left,
    then the thin blade flaring like a ginkgo leaf, its flanks hollow, out to
    the wide straight striking edge at the upper right, which points at the
    menu item. Drawn flat (a blade, not a cone): pale boxwood lighter toward
    the edge, a gold rule along the edge, a vermilion silk wrap at the end of
    the grip. The mask is 1-bit, so the edge is smoothed by hand: rim pixels
    that the shape only partly covers are darkened towards the black they are
    shown on."""
    w = h = 25
    S = 8
    length = 17.5          # along the plectrum, grip end to striking edge
    neck = 8.0             # where the blade starts to flare
    grip, tip = 1.3, 9.6   # half widths at the handle and at the edge
    ox, oy = 3.2, 21.8     # the grip's end
    d = np.array([1.0, -1.0]) / math.sqrt(2)  # along, toward the upper right
    n = np.array([1.0, 1.0]) / math.sqrt(2)   # across

    def half_width(u):
        if u <= neck:
            return grip * (0.9 + 0.1 * u / neck)
        t = (u - neck) / (length - neck)
        return grip + (tip - grip) * t ** 1.7  # a wide fan, its flanks hollow

    def point(u, v):
        p = np.array([ox, oy]) + u * d + v * n
        return float(p[0]) * S, float(p[1]) * S

    def shape(cr):
        us = np.linspace(0, length, 60)
        cr.move_to(*point(0, -half_width(0)))
        for u in us:
            cr.line_to(*point(u, -half_width(u)))
        # the striking edge, straight, its corners a little swept forward
        cr.line_to(*point(length + 0.5, -tip - 0.3))
        cr.line_to(*point(length + 0.5, tip + 0.3))
        for u in us[::-1]:
            cr.line_to(*point(u, half_width(u)))
        cr.close_path()
    big = art.mask_from(w * S, h * S, lambda cr: (shape(cr), cr.fill()), antialias=False)
    cov = big.reshape(h, S, w, S).mean(axis=(1, 3))
    inside = cov >= 0.5
    ys, xs = np.mgrid[0:h, 0:w] + 0.5
    rel_x, rel_y = xs - ox, ys - oy
    along = (rel_x * d[0] + rel_y * d[1]) / length   # 0 at the grip's end, 1 at the edge
    across = (rel_x * n[0] + rel_y * n[1])
    wood = np.array([236, 214, 160], dtype=np.float64)
    light = np.array([252, 240, 206], dtype=np.float64)
    t = np.clip(along, 0, 1)[:, :, None]
    img = wood * (1 - t) + light * t
    # gold rule along the striking edge
    img[(along > (length - 1.3) / length) & inside] = GOLD * 1.05
    # the silk wrap at the end of the grip, with a gold thread
    wrap = along < 0.24
    img[wrap] = VERMILION * 0.95
    img[(along >= 0.24) & (along < 0.3)] = GOLD * 0.9
    # hand-made anti-aliasing against the dark ground
    soft = np.clip((cov - 0.5) / 0.5, 0, 1) * 0.55 + 0.45
    img = img * soft[:, :, None]
    img = np.clip(img, 0, 254)
    res = art.to_u8(img)
    res[~inside] = 255
    return res, inside


# --- backgrounds ----------------------------------------------------------

def haikei():
    """The aftermath: a temple under the moon, dark enough for white text."""
    w, h = 480, 400
    img = night_sky(h, w, 101, top=np.array([6, 7, 18]), low=np.array([22, 26, 50]))
    img = moon(img, 418, 58, 30, 3, glow=2.2, colour=(214, 204, 176))
    img = ink_mountains(img, 5, [(250, 40, 0.35, 120), (300, 30, 0.55, 80)], colour=np.array([6, 8, 16]))
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    pagoda(cr, 60, 352, 1.15)
    hall(cr, 410, 362, 1.1)
    img = art.over_surf(img, surf, 0.92)
    # lit windows, a few dim embers of vermilion
    for x, y in ((392, 345), (410, 345), (428, 345), (56, 330)):
        m = art.mask_from(w, h, lambda cr, x=x, y=y: (cr.rectangle(x, y, 6, 7), cr.fill()))
        img = art.over(img, np.array([150, 70, 36]), m * 0.55)
    mist = art.fbm(h, w, 12, 60, 4)
    ys = np.arange(h)[:, None]
    band = np.clip(1 - np.abs(ys - 330) / 60.0, 0, 1)
    img = art.over(img, np.array([70, 76, 104]), band * mist * 0.35)
    img = art.over(img, np.array([0, 0, 0]), np.clip((ys - 360) / 40.0, 0, 1) * 0.6)
    g = art.gold_leaf(h, w, 44, 0.012, (1.0, 2.5), region=lambda x, y: 0.5 if y < 100 else 0.05)
    img = art.over(img, art.gold_texture(h, w, 3), g * 0.45)
    return art.to_u8(img)


def frame(img, seed):
    h, w = img.shape[:2]
    m = art.mask_from(w, h, lambda cr: (cr.set_line_width(1.2), cr.rectangle(6.5, 6.5, w - 13, h - 13), cr.stroke()))
    img = art.over(img, VERMILION, m * 0.35)
    ys, xs = np.mgrid[0:h, 0:w]
    corner = np.zeros((h, w))
    for cx, cy in ((0, 0), (w, 0), (0, h), (w, h)):
        corner = np.maximum(corner, np.clip(1 - np.hypot(xs - cx, ys - cy) / 60.0, 0, 1))
    g = art.gold_leaf(h, w, seed + 77, 0.25, (1.5, 5))
    return art.over(img, art.gold_texture(h, w, seed), g * corner * 0.6)


def lotus(img, cx, cy, s, strength):
    h, w = img.shape[:2]
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    for a in (-1.1, -0.6, -0.2, 0.2, 0.6, 1.1, 0.0):
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(a)
        cr.move_to(0, 0)
        cr.curve_to(-14 * s, -14 * s, -8 * s, -34 * s, 0, -44 * s)
        cr.curve_to(8 * s, -34 * s, 14 * s, -14 * s, 0, 0)
        cr.restore()
        cr.set_line_width(1.2)
        cr.stroke()
    m = art.alpha_of(surf)
    img = art.over(img, np.array([196, 110, 100]), m * strength * 2)
    return img


def waves(img, top, colour, strength, bottom=None):
    """Seigaiha: rows of concentric arcs, faded in below top and, when bottom
    is given, out just above it."""
    h, w = img.shape[:2]
    surf, cr = art.cairo_layer(w, h)
    cr.set_line_width(1.0)
    r = 18
    row = 0
    y = top
    while y < h + r:
        off = (row % 2) * r
        for x in range(-r, w + 2 * r, 2 * r):
            for k in range(4):
                cr.new_sub_path()
                cr.arc(x + off, y, r - k * 4.5, math.pi, 2 * math.pi)
        y += r / 2
        row += 1
    cr.stroke()
    m = art.alpha_of(surf)
    ys = np.arange(h)[:, None]
    fade = np.clip((ys - top) / 40.0, 0, 1)
    if bottom is not None:
        fade = fade * np.clip((bottom - ys) / 6.0, 0, 1)
    return art.over(img, colour, m * fade * strength * 2)


def clouds(img, seed, colour, strength, low=False):
    h, w = img.shape[:2]
    rng = np.random.RandomState(seed)
    surf, cr = art.cairo_layer(w, h)
    cr.set_line_width(1.3)
    for _ in range(5 if not low else 8):
        x, y = rng.rand() * w, rng.rand() * (120 if not low else 200)
        for k in range(4):
            cr.new_sub_path()
            cr.arc(x + k * 18, y - (k % 2) * 8, 12 + (k % 2) * 4, math.pi, 2 * math.pi)
        cr.move_to(x - 12, y)
        cr.line_to(x + 3 * 18 + 12, y)
    cr.stroke()
    m = art.alpha_of(surf)
    wash = art.fbm(h, w, seed, 70, 4)
    ys = np.arange(h)[:, None]
    band = np.clip(1 - ys / (200.0 if not low else 260.0), 0, 1)
    img = art.over(img, colour, np.clip(wash - 0.45, 0, 1) * band * strength * 2)
    return art.over(img, colour, m * strength * 2.2)


def lightning(w, h, x0, seed):
    rng = np.random.RandomState(seed)
    pts = [(x0, 0)]
    x, y = x0, 0
    while y < 230:
        x += rng.randn() * 10
        y += 14 + rng.rand() * 14
        pts.append((x, y))

    def d(cr):
        cr.set_line_width(1.6)
        cr.move_to(*pts[0])
        for p in pts[1:]:
            cr.line_to(*p)
        cr.stroke()
    return art.mask_from(w, h, d)


def star_lattice(w, h, cell):
    def d(cr):
        cr.set_line_width(0.9)
        for cy in range(0, h + cell, cell):
            for cx in range(0, w + cell, cell):
                r = cell * 0.42
                for rot in (0, math.pi / 4):
                    cr.new_sub_path()
                    for k in range(4):
                        a = rot + k * math.pi / 2
                        p = (cx + r * math.cos(a), cy + r * math.sin(a))
                        (cr.move_to if k == 0 else cr.line_to)(*p)
                    cr.close_path()
                cr.new_sub_path()
                cr.arc(cx, cy, cell * 0.12, 0, 2 * math.pi)
        cr.stroke()
    return art.mask_from(w, h, d)


# --- the finale --------------------------------------------------------------

def finale(n, w, h):
    import finale_scenes
    return [None, finale_scenes.temple_night, finale_reveal, finale_triumph,
            finale_scenes.how_it_ended, finale_khan][n](w, h)


def flames(w, h, seed, base, height, x0, x1):
    """Coverage of tongues of fire rising from a roof line."""
    rng = np.random.RandomState(seed)

    def d(cr):
        x = x0
        while x < x1:
            wd = 8 + rng.rand() * 14
            ht = height * (0.4 + rng.rand() * 0.8)
            lean = rng.randn() * 6
            cr.move_to(x, base)
            cr.curve_to(x + wd * 0.1, base - ht * 0.5, x + wd * 0.5 + lean, base - ht * 0.7,
                        x + wd * 0.5 + lean * 1.6, base - ht)
            cr.curve_to(x + wd * 0.6 + lean, base - ht * 0.6, x + wd * 0.95, base - ht * 0.4,
                        x + wd, base)
            cr.close_path()
            x += wd * 0.6
        cr.fill()
    return art.mask_from(w, h, d)


def finale_reveal(w, h):
    ys, xs = np.mgrid[0:h, 0:w]
    img = night_sky(h, w, 302, top=np.array([40, 8, 10]), low=np.array([170, 58, 24]), stars=False)
    # the seized temple burning behind him
    img = art.over(img, np.array([250, 150, 50]), flames(w, h, 5, 214, 90, 0, 190) * 0.55)
    img = art.over(img, np.array([250, 150, 50]), flames(w, h, 6, 206, 80, 300, w) * 0.55)
    img = art.over(img, np.array([255, 220, 120]), flames(w, h, 7, 214, 50, 10, 180) * 0.6)
    img = art.over(img, np.array([255, 220, 120]), flames(w, h, 8, 206, 44, 310, w) * 0.6)
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    hall(cr, 90, 250, 1.2)
    hall(cr, 380, 240, 0.9)
    img = art.over_surf(img, surf, 0.92)
    sparks = art.gold_leaf(h, w, 21, 0.03, (1, 2), region=lambda x, y: 1.0 if y < 200 else 0)
    img = art.over(img, np.array([255, 200, 110]), sparks)
    # the lute slung across his back: the neck and pegs over his shoulder
    surf, cr = art.cairo_layer(w, h)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_source_rgba(0.36, 0.18, 0.09, 1)
    cr.set_line_width(13)
    cr.move_to(150, 290)
    cr.line_to(318, 40)
    cr.stroke()
    cr.set_source_rgba(0.08, 0.05, 0.05, 1)
    cr.move_to(318, 40)
    cr.line_to(340, 20)
    cr.line_to(348, 30)
    cr.line_to(326, 50)
    cr.close_path()
    cr.fill()
    for k in range(4):
        px, py = 320 + k * 6, 44 - k * 6
        cr.set_line_width(3)
        cr.move_to(px - 6, py - 6)
        cr.line_to(px + 6, py + 6)
        cr.stroke()
    img = art.over_surf(img, surf, 1.0)
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0.85, 0.66, 0.32, 1)
    cr.set_line_width(0.8)
    for o in (-3, 0, 3):
        cr.move_to(150 + o, 290)
        cr.line_to(318 + o, 40)
    cr.stroke()
    img = art.over_surf(img, surf, 0.8)
    img = portrait(img, 225, 150, 1.0, eyes_open=True)
    img = gold_border(img, 2)
    return art.to_u8(img)


def portrait(img, cx, cy, s, eyes_open=True):
    """Head and shoulders of the priest, brush and wash."""
    h, w = img.shape[:2]
    skin = np.array([236, 210, 176], dtype=np.float64)
    robe = np.array([26, 24, 34], dtype=np.float64)
    # robe and shoulders
    rb = art.mask_from(w, h, lambda cr: (cr.move_to(cx - 170 * s, h), cr.curve_to(cx - 150 * s, cy + 70 * s, cx - 90 * s, cy + 60 * s, cx - 40 * s, cy + 60 * s),
                                        cr.line_to(cx + 40 * s, cy + 60 * s),
                                        cr.curve_to(cx + 90 * s, cy + 60 * s, cx + 150 * s, cy + 70 * s, cx + 170 * s, h), cr.close_path(), cr.fill()))
    img = art.over(img, robe, rb)
    # the kesa: a gold brocade band over the left shoulder
    kb = art.mask_from(w, h, lambda cr: (cr.move_to(cx + 40 * s, cy + 58 * s), cr.line_to(cx + 78 * s, cy + 62 * s),
                                        cr.line_to(cx - 40 * s, h), cr.line_to(cx - 95 * s, h), cr.close_path(), cr.fill()))
    img = art.over(img, art.gold_texture(h, w, 4) * 0.85, kb * rb)
    # collar
    surf, cr = art.cairo_layer(w, h)
    art.brush_stroke(cr, [(cx - 40 * s, cy + 60 * s), (cx - 8 * s, cy + 110 * s), (cx + 10 * s, h)], 7 * s, seed=3)
    art.brush_stroke(cr, [(cx + 40 * s, cy + 60 * s), (cx + 5 * s, cy + 112 * s)], 7 * s, seed=4)
    img = art.over(img, np.array([200, 190, 170]), art.alpha_of(surf) * 0.8)
    # neck and head
    nk = art.mask_from(w, h, lambda cr: (cr.rectangle(cx - 24 * s, cy + 20 * s, 48 * s, 44 * s), cr.fill()))
    img = art.over(img, skin * 0.8, nk)
    def head(cr):
        cr.save()
        cr.translate(cx, cy - 12 * s)
        cr.move_to(0, -72 * s)
        cr.curve_to(44 * s, -72 * s, 52 * s, -30 * s, 50 * s, 0)
        cr.curve_to(48 * s, 36 * s, 30 * s, 62 * s, 0, 66 * s)
        cr.curve_to(-30 * s, 62 * s, -48 * s, 36 * s, -50 * s, 0)
        cr.curve_to(-52 * s, -30 * s, -44 * s, -72 * s, 0, -72 * s)
        cr.close_path()
        cr.restore()
    hm = art.mask_from(w, h, lambda cr: (head(cr), cr.fill()))
    ears = art.mask_from(w, h, lambda cr: (cr.save(), cr.translate(cx - 50 * s, cy - 4 * s), cr.scale(10 * s, 17 * s),
                                          cr.arc(0, 0, 1, 0, 2 * math.pi), cr.restore(), cr.fill(),
                                          cr.save(), cr.translate(cx + 50 * s, cy - 4 * s), cr.scale(10 * s, 17 * s),
                                          cr.arc(0, 0, 1, 0, 2 * math.pi), cr.restore(), cr.fill()))
    ys, xs = np.mgrid[0:h, 0:w]
    light = np.clip(1 - np.hypot((xs - cx + 20 * s) / (70 * s), (ys - cy + 30 * s) / (90 * s)), 0, 1)
    face = skin[None, None, :] * (0.55 + 0.5 * light[:, :, None])
    # red rim light from the burning temple
    rim = np.clip((xs - cx) / (50 * s), 0, 1) ** 3
    face = art.over(face, np.array([230, 90, 40]), rim * 0.5)
    img = art.over(img, face * 0.9, ears)
    img = art.over(img, face, hm)
    # shaven scalp shadow
    scalp = np.clip((cy - 40 * s - ys) / (40 * s), 0, 1) * hm
    img = art.over(img, np.array([150, 120, 110]), scalp * 0.3)
    # the whole head warmed by the fire behind him
    img = art.over(img, np.array([220, 110, 60]), (hm + ears * (1 - hm)) * 0.18)
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    cr.set_line_width(2.2 * s)
    head(cr)
    cr.stroke()
    # brows: one arched high, one low and hard
    art.brush_stroke(cr, [(cx - 42 * s, cy - 28 * s), (cx - 26 * s, cy - 38 * s), (cx - 8 * s, cy - 31 * s)], 6 * s, seed=5)
    art.brush_stroke(cr, [(cx + 42 * s, cy - 34 * s), (cx + 26 * s, cy - 36 * s), (cx + 8 * s, cy - 29 * s)], 6 * s, seed=6)
    # nose with its wing, the fold to the mouth
    art.brush_stroke(cr, [(cx + 2 * s, cy - 18 * s), (cx - 3 * s, cy + 6 * s), (cx + 2 * s, cy + 12 * s), (cx + 10 * s, cy + 9 * s)], 3 * s, seed=7)
    art.brush_stroke(cr, [(cx - 12 * s, cy + 4 * s), (cx - 22 * s, cy + 16 * s), (cx - 24 * s, cy + 28 * s)], 1.8 * s, seed=9, taper=(0.3, 0.6))
    art.brush_stroke(cr, [(cx + 16 * s, cy + 4 * s), (cx + 26 * s, cy + 14 * s), (cx + 30 * s, cy + 22 * s)], 1.8 * s, seed=10, taper=(0.3, 0.6))
    # a knowing smile, one corner drawn up
    art.brush_stroke(cr, [(cx - 18 * s, cy + 27 * s), (cx - 4 * s, cy + 31 * s), (cx + 14 * s, cy + 27 * s), (cx + 26 * s, cy + 16 * s)], 3.6 * s, seed=8)
    art.brush_stroke(cr, [(cx - 6 * s, cy + 38 * s), (cx + 4 * s, cy + 39 * s)], 2 * s, seed=11)
    img = art.over_surf(img, surf, 1.0)
    # shade under the cheekbones and in the sockets
    for sx in (-1, 1):
        sh = np.clip(1 - np.hypot((xs - cx - sx * 34 * s) / (14 * s), (ys - cy - 8 * s) / (22 * s)), 0, 1)
        img = art.over(img, np.array([120, 60, 40]), sh * hm * 0.35)
        so = np.clip(1 - np.hypot((xs - cx - sx * 22 * s) / (18 * s), (ys - cy + 16 * s) / (10 * s)), 0, 1)
        img = art.over(img, np.array([110, 60, 50]), so * hm * 0.4)
    # the eyes, wide awake after all: narrowed, sly, gold irises glancing aside
    for ex, lift in ((cx - 22 * s, 0.0), (cx + 22 * s, -1.5 * s)):
        top_y, bot_y = cy - 21 * s + lift, cy - 9 * s + lift

        def eye(cr, ex=ex, t=top_y, b=bot_y):
            cr.move_to(ex - 14 * s, cy - 13 * s + lift)
            cr.curve_to(ex - 6 * s, t, ex + 6 * s, t, ex + 14 * s, cy - 16 * s + lift)
            cr.curve_to(ex + 6 * s, b, ex - 6 * s, b, ex - 14 * s, cy - 13 * s + lift)
            cr.close_path()
        ew = art.mask_from(w, h, lambda cr: (eye(cr), cr.fill()))
        img = art.over(img, np.array([240, 230, 208]), ew)
        ix, iy = ex + 5 * s, cy - 15 * s + lift
        ir = art.mask_from(w, h, lambda cr: (cr.arc(ix, iy, 5.6 * s, 0, 2 * math.pi), cr.fill()))
        gold = art.gold_texture(h, w, 12)
        img = art.over(img, gold * 1.05, ir * ew)
        ring = art.mask_from(w, h, lambda cr: (cr.set_line_width(1.2 * s), cr.arc(ix, iy, 5.6 * s, 0, 2 * math.pi), cr.stroke()))
        img = art.over(img, np.array([90, 50, 10]), ring * ew)
        pu = art.mask_from(w, h, lambda cr: (cr.arc(ix, iy, 2.2 * s, 0, 2 * math.pi), cr.fill()))
        img = art.over(img, INK, pu * ew)
        gl = art.mask_from(w, h, lambda cr: (cr.arc(ix + 1.8 * s, iy - 2 * s, 1.2 * s, 0, 2 * math.pi), cr.fill()))
        img = art.over(img, np.array([255, 255, 240]), gl * ew)
        # the heavy upper lid shadows the top of the eye
        lidsh = np.clip((top_y + 5 * s - ys) / (5 * s), 0, 1)
        img = art.over(img, np.array([70, 40, 30]), lidsh * ew * 0.55)
        surf, cr = art.cairo_layer(w, h)
        art.brush_stroke(cr, [(ex - 15 * s, cy - 12 * s + lift), (ex - 4 * s, top_y - 1 * s), (ex + 8 * s, top_y), (ex + 16 * s, cy - 17 * s + lift)],
                         3.4 * s, seed=int(ex), taper=(0.2, 0.3))
        art.brush_stroke(cr, [(ex - 10 * s, cy - 9 * s + lift), (ex + 2 * s, bot_y + 1 * s), (ex + 12 * s, cy - 13 * s + lift)],
                         1.4 * s, seed=int(ex) + 1, taper=(0.4, 0.4))
        img = art.over_surf(img, surf, 1.0)
    return img


def finale_triumph(w, h):
    ys, xs = np.mgrid[0:h, 0:w]
    img = night_sky(h, w, 303, top=np.array([90, 16, 14]), low=np.array([222, 110, 48]), stars=False)
    sun = np.clip(1 - np.hypot(xs - 225, ys - 120) / 90.0, 0, 1)
    img = art.over(img, np.array([250, 210, 140]), sun ** 1.5 * 0.7)
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    # the temple he has taken: its pagoda and its main hall stand back at
    # either side of the top of the steps, clear of the priest against the sun
    cr.set_source_rgba(0, 0, 0, 1)
    pagoda(cr, 74, 222, 1.1)
    hall(cr, 382, 222, 0.74)
    img = art.over_surf(img, surf, 0.82)
    surf, cr = art.cairo_layer(w, h)
    for x in (362, 376, 390, 404):
        cr.rectangle(x - 2.5, 203, 5, 9)
    cr.fill()
    img = art.over(img, np.array([236, 150, 70]), art.alpha_of(surf) * 0.6)
    # steps
    for k in range(6):
        sm = art.mask_from(w, h, lambda cr, k=k: (cr.rectangle(60 - k * 8, 222 + k * 12, 330 + k * 16, 4), cr.fill()))
        img = art.over(img, np.array([30, 10, 10]), sm * 0.8)
    # the priest at the top of the steps: feet apart, robe swinging, head
    # thrown back in a laugh, the lute raised high in one hand
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    fx, fy = 225, 224
    art.catmull(cr, [(fx - 30, fy), (fx - 24, fy - 40), (fx - 20, fy - 84), (fx - 22, fy - 112),
                     (fx - 12, fy - 126), (fx + 12, fy - 126), (fx + 22, fy - 112), (fx + 22, fy - 84),
                     (fx + 30, fy - 40), (fx + 40, fy)], closed=True)
    cr.fill()
    _seg_limb(cr, [(fx - 12, fy), (fx - 22, fy + 2)], (7,))
    _seg_limb(cr, [(fx + 16, fy), (fx + 28, fy + 2)], (7,))
    # the free arm flung out, the lute arm up
    _seg_limb(cr, [(fx + 16, fy - 118), (fx + 42, fy - 100), (fx + 66, fy - 112)], (11, 9))
    cr.arc(fx + 70, fy - 114, 5, 0, 2 * math.pi)
    cr.fill()
    _seg_limb(cr, [(fx - 16, fy - 118), (fx - 38, fy - 140), (fx - 50, fy - 170)], (11, 9))
    # neck and the shaven head tipped back
    _seg_limb(cr, [(fx, fy - 124), (fx + 2, fy - 136)], (10,))
    cr.save()
    cr.translate(fx + 3, fy - 148)
    cr.rotate(0.25)
    cr.scale(11, 13)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()
    cr.fill()
    # the lute: pear body, bent pegbox
    cr.save()
    cr.translate(fx - 62, fy - 186)
    cr.rotate(-0.5)
    cr.scale(15, 24)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()
    cr.fill()
    _seg_limb(cr, [(fx - 52, fy - 204), (fx - 38, fy - 232), (fx - 28, fy - 236)], (5, 4))
    img = art.over_surf(img, surf, 1.0)
    # the gold of his kesa and the lute strings catch the sunset
    surf, cr = art.cairo_layer(w, h)
    cr.set_line_width(5)
    cr.move_to(fx + 14, fy - 124)
    cr.line_to(fx - 18, fy - 40)
    cr.stroke()
    cr.set_line_width(0.7)
    for o in (-2, 0, 2):
        cr.move_to(fx - 72 + o, fy - 166)
        cr.line_to(fx - 42 + o, fy - 226)
    cr.stroke()
    img = art.over(img, art.gold_texture(h, w, 9), art.alpha_of(surf) * 0.8)
    # the master below, fallen to his knees, head bowed, hands on the stone
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    kx, ky = 360, 290
    art.catmull(cr, [(kx - 34, ky), (kx - 30, ky - 22), (kx - 18, ky - 42), (kx + 2, ky - 52),
                     (kx + 20, ky - 46), (kx + 26, ky - 30), (kx + 10, ky - 12), (kx + 14, ky)],
                closed=True)
    cr.fill()
    _seg_limb(cr, [(kx + 12, ky - 44), (kx + 30, ky - 24), (kx + 40, ky - 2)], (8, 7))
    _seg_limb(cr, [(kx + 4, ky - 46), (kx + 20, ky - 22), (kx + 30, ky)], (7, 6))
    cr.arc(kx + 24, ky - 50, 9, 0, 2 * math.pi)
    cr.fill()
    img = art.over_surf(img, surf, 1.0)
    gl = art.gold_leaf(h, w, 5, 0.02, (1, 3), region=lambda x, y: 0.6 if y < 120 else 0.1)
    img = art.over(img, art.gold_texture(h, w, 6), gl * 0.7)
    img = gold_border(img, 3)
    return art.to_u8(img)


def _seg_limb(cr, pts, widths):
    """A leg or arm as joined round-capped segments, each its own width."""
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    for (p, q), wd in zip(zip(pts[:-1], pts[1:]), widths):
        cr.set_line_width(wd)
        cr.move_to(*p)
        cr.line_to(*q)
        cr.stroke()


def horse(cr, ox, oy, s, seed=0, detail=True):
    """A steppe horse in profile walking to the right: deep barrel, round
    croup, arched neck under a mane, four jointed legs, a flowing tail.
    (ox, oy) is the ground under the belly; s the scale."""
    def P(x, y):
        return (ox + x * s, oy + y * s)
    rng = np.random.RandomState(seed)
    # barrel, croup and chest
    for cx, cy, rx, ry in ((-8, -100, 72, 28), (-62, -106, 31, 30), (48, -104, 27, 29)):
        cr.save()
        cr.translate(*P(cx, cy))
        cr.scale(rx * s, ry * s)
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
        cr.fill()
    # the arched neck and the head, muzzle down
    art.catmull(cr, [P(30, -128), P(52, -150), P(72, -172), P(90, -190), P(98, -194),
                     P(106, -190), P(124, -166), P(140, -150), P(143, -140), P(136, -133),
                     P(124, -135), P(108, -150), P(98, -146), P(84, -122), P(72, -92),
                     P(52, -80)], closed=True)
    cr.fill()
    # ears
    for ex in (92, 98):
        cr.move_to(*P(ex - 3, -190))
        cr.line_to(*P(ex + 1, -205))
        cr.line_to(*P(ex + 5, -191))
        cr.close_path()
        cr.fill()
    # legs: (hip or shoulder, elbow/stifle, knee/hock, fetlock, hoof), far pair first
    legs = [
        ([(40, -96), (42, -68), (48, -40), (46, -12), (50, -1)], (18, 11, 7, 6)),      # far fore
        ([(-66, -100), (-52, -66), (-70, -40), (-62, -12), (-58, -1)], (24, 13, 7, 6)),  # far hind
        ([(56, -96), (64, -66), (84, -52), (86, -30), (92, -22)], (19, 11, 7, 6)),     # near fore, lifted
        ([(-56, -98), (-40, -64), (-56, -38), (-44, -11), (-40, -1)], (25, 13, 7, 6)),   # near hind
    ]
    for pts, wd in legs:
        _seg_limb(cr, [P(*p) for p in pts], [w_ * s for w_ in wd])
        hx, hy = P(*pts[-1])
        cr.rectangle(hx - 5 * s, hy - 5 * s, 10 * s, 6 * s)
        cr.fill()
    # tail, mane and forelock: loose strands of hair
    strands = []
    for i in range(9 if detail else 3):
        t = i / 8.0
        strands.append(([P(-88, -118), P(-104 - 6 * t, -96), P(-110 - 10 * t + rng.randn() * 2, -60),
                         P(-104 - 16 * t + rng.randn() * 3, -22 - 8 * t)], 7 * s * (1 - 0.5 * t)))
    for i in range(12 if detail else 4):
        t = i / 11.0
        bx, by = 34 + 60 * t, -130 - 58 * t
        strands.append(([P(bx + 4, by + 6), P(bx - 8 + rng.randn() * 2, by - 6),
                         P(bx - 20 + rng.randn() * 3, by - 4 + rng.rand() * 6)], 7 * s))
    for pts, wd in strands:
        art.brush_stroke(cr, pts, wd, (0, 0, 0, 1), taper=(0.1, 0.7), seed=int(rng.rand() * 999))


def khan_rider(cr, ox, oy, s):
    """The conqueror in the saddle: a lamellar coat flaring over the horse's
    flank, a fur-brimmed helmet with its spike, a bow case at the hip."""
    def P(x, y):
        return (ox + x * s, oy + y * s)
    # coat skirt over the flank, body, shoulders
    art.catmull(cr, [P(-34, -104), P(-20, -150), P(-16, -188), P(-4, -200), P(16, -198),
                     P(24, -182), P(20, -150), P(26, -118), P(36, -92), P(8, -84), P(-30, -88)],
                closed=True)
    cr.fill()
    # arm forward to the reins, the other up to the standard
    _seg_limb(cr, [P(14, -188), P(32, -160), P(56, -150)], (12 * s, 10 * s))
    _seg_limb(cr, [P(-8, -190), P(-26, -204), P(-30, -232)], (12 * s, 10 * s))
    # boot in the stirrup
    _seg_limb(cr, [P(8, -110), P(16, -74), P(26, -70)], (12 * s, 9 * s))
    # head, fur brim, helmet and spike
    cr.arc(*P(6, -212), 11 * s, 0, 2 * math.pi)
    cr.fill()
    cr.save()
    cr.translate(*P(6, -222))
    cr.scale(17 * s, 6 * s)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()
    cr.fill()
    cr.move_to(*P(-8, -224))
    cr.curve_to(*P(-8, -238), *P(-2, -242), *P(6, -242))
    cr.curve_to(*P(14, -242), *P(20, -238), *P(20, -224))
    cr.close_path()
    cr.fill()
    cr.set_line_width(2.2 * s)
    cr.move_to(*P(6, -240))
    cr.line_to(*P(6, -256))
    cr.stroke()
    art.brush_stroke(cr, [P(6, -255), P(-4, -258), P(-16, -252)], 5 * s, (0, 0, 0, 1),
                     taper=(0.1, 0.8), seed=5)
    # bow case and quiver at the hip
    cr.save()
    cr.translate(*P(-28, -120))
    cr.rotate(-0.5)
    cr.scale(8 * s, 22 * s)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()
    cr.fill()


def finale_khan(w, h):
    ys, xs = np.mgrid[0:h, 0:w]
    img = night_sky(h, w, 305, top=np.array([58, 22, 44]), low=np.array([238, 132, 52]), stars=False)
    # bands of cloud lit from below
    band = art.fbm(h, w, 41, 60, 3)
    streak = np.clip(1 - np.abs(((ys - 60 - 30 * band) % 46) - 23) / 7.0, 0, 1) * (ys < 170)
    img = art.over(img, np.array([250, 170, 100]), streak * 0.18 * band)
    # the great setting sun, sitting on the horizon
    img = moon(img, 290, 200, 78, 9, glow=1.3, colour=(252, 176, 86))
    horizon = 214
    img = ink_mountains(img, 70, [(horizon - 14, 8, 0.35, 180)], colour=np.array([80, 30, 30]))
    land = np.clip(ys - horizon + 0.5, 0, 1)
    steppe = np.array([40, 18, 16]) * (1 - np.clip((ys - horizon) / 80.0, 0, 1))[:, :, None] \
        + np.array([14, 8, 8]) * np.clip((ys - horizon) / 80.0, 0, 1)[:, :, None]
    img = img * (1 - land[:, :, None]) + steppe * land[:, :, None]
    # the sun's glare along the grass
    glare = np.clip(1 - np.abs(xs - 290) / 160.0, 0, 1) ** 2 * np.clip(1 - (ys - horizon) / 30.0, 0, 1) * land
    img = art.over(img, np.array([200, 110, 50]), glare * 0.5)
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    # the horde along the horizon: riders, lances, standards
    rng = np.random.RandomState(7)
    for i in range(46):
        x = 10 + rng.rand() * (w - 20)
        y = horizon + 1 + rng.rand() * 5
        s = 0.055 + rng.rand() * 0.02
        horse(cr, x, y, s, seed=i, detail=False)
        cr.arc(x + 2 * s * 10, y - 150 * s, 1.6, 0, 2 * math.pi)
        cr.fill()
        cr.set_line_width(0.6)
        cr.move_to(x, y - 130 * s)
        cr.line_to(x - 1 + rng.randn(), y - 150 * s - 10 - rng.rand() * 6)
        cr.stroke()
    img = art.over_surf(img, surf, 0.75)
    # dust raised by the horde
    dust = art.fbm(h, w, 13, 20, 3) * np.clip(1 - np.abs(ys - horizon + 4) / 12.0, 0, 1)
    img = art.over(img, np.array([210, 130, 80]), dust * 0.35)
    # the khan on his horse, dark against the sun
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    hx, hy, s = 186, 268, 0.78
    horse(cr, hx, hy, s, seed=3)
    khan_rider(cr, hx - 10 * s, hy, s)
    # the horse-tail standard: a pole, a gilt trident, the hanging tuft
    tx, ty = hx - 40 * s, hy - 236 * s
    cr.set_line_width(2.4)
    cr.move_to(tx + 4, hy - 150 * s)
    cr.line_to(tx - 2, 26)
    cr.stroke()
    tip = (tx - 2.2, 26)
    for i in range(16):
        a = (i - 7.5) / 7.5
        art.brush_stroke(cr, [(tip[0], tip[1] + 14), (tip[0] + a * 8, tip[1] + 30),
                              (tip[0] + a * 11 + rng.randn() * 1.5, tip[1] + 58 + rng.rand() * 12)],
                         3.0, (0, 0, 0, 1), taper=(0.05, 0.8), seed=200 + i)
    cr.arc(tip[0], tip[1] + 14, 5, 0, 2 * math.pi)
    cr.fill()
    img = art.over_surf(img, surf, 1.0)
    # gold on the trident and a rim of sunlight along the khan's back
    surf, cr = art.cairo_layer(w, h)
    cr.set_line_width(1.6)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.move_to(tip[0], tip[1] + 10)
    cr.line_to(tip[0], tip[1] - 14)
    cr.move_to(tip[0] - 6, tip[1] - 6)
    cr.curve_to(tip[0] - 6, tip[1] + 2, tip[0] + 6, tip[1] + 2, tip[0] + 6, tip[1] - 6)
    cr.stroke()
    cr.rectangle(tip[0] - 6, tip[1] + 8, 12, 3)
    cr.fill()
    img = art.over(img, art.gold_texture(h, w, 17), art.alpha_of(surf))
    # grass blades in the foreground
    surf, cr = art.cairo_layer(w, h)
    for i in range(220):
        x = rng.rand() * w
        y = h - rng.rand() * 36
        art.brush_stroke(cr, [(x, y), (x + rng.randn() * 4, y - 8 - rng.rand() * 18)], 1.5,
                         (0, 0, 0, 1), taper=(0.0, 0.8), seed=i)
    img = art.over_surf(img, surf, 0.85)
    g = art.gold_leaf(h, w, 55, 0.015, (1, 3), region=lambda x, y: 0.7 if y < 110 else 0.05)
    img = art.over(img, art.gold_texture(h, w, 6), g * 0.6)
    img = gold_border(img, 5)
    return art.to_u8(img)


def closing(large):
    w, h = 480, 400
    ys, xs = np.mgrid[0:h, 0:w]
    img = night_sky(h, w, 306, top=np.array([40, 22, 40]), low=np.array([220, 120, 60]), stars=False)
    img = moon(img, 240, 250, 70, 4, glow=1.1, colour=(248, 180, 100))
    # the sun sets behind the ridges: each ridge is solid land in the haze of
    # its distance, washed with ink on top, so nothing of the sun shows through
    haze = (np.array([166, 88, 62]), np.array([104, 54, 50]), np.array([46, 26, 34]))
    for i, layer in enumerate(((236, 30, 0.35, 120), (270, 24, 0.6, 90), (310, 20, 0.9, 70))):
        img = art.over(img, haze[i], ridge(w, h, layer[0], layer[1], 80 + i * 7, layer[3]))
        img = ink_mountains(img, 80 + i * 7, [(layer[0], layer[1], layer[2] * 0.5, layer[3])],
                            colour=np.array([16, 10, 16]))
    # the character, brushed large, in washi white
    size = 230 if large else 150
    cov = art.text_mask(w, h, '完', 'IPAMincho', size, 240, 150 if large else 140, anchor='c')
    cov = art.roughen(np.clip(art.blur(cov, 1.2) * 1.6, 0, 1), 4, 0.5, 3.0)
    img = art.over(img, np.zeros(3), art.blur(cov, 6) * 0.5)
    img = art.over(img, np.array([246, 238, 220]), cov)
    fin = art.text_mask(w, h, 'Fin', 'Z003', 34 if large else 30, 240, 330 if large else 300, anchor='c')
    img = art.over(img, np.array([236, 200, 130]), fin)
    sx, sy = (350, 250) if large else (316, 196)
    seal = art.roughen(art.mask_from(w, h, lambda cr: (cr.rectangle(sx, sy, 34, 34), cr.fill())), 3, 0.5, 1.5)
    ch = art.text_mask(w, h, '墨', 'IPAMincho', 24, sx + 17, sy + 16, anchor='c')
    img = art.over(img, VERMILION, seal)
    img = art.over(img, np.array([246, 236, 214]), seal * ch * 0.95)
    g = art.gold_leaf(h, w, 66, 0.02, (1, 3), region=lambda x, y: 0.8 if y < 200 else 0.1)
    img = art.over(img, art.gold_texture(h, w, 6), g * 0.6)
    return art.to_u8(img)
