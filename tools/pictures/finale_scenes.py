"""Two pictures of the finale drawn with figures of their own: the temple at
night with somebody on the roof ridge against the moon, and how it all ended
(the ship sailing off with the treasure, the master's grave in the mountains,
the acolyte on the road to town)."""
import math

import cairo
import numpy as np

import art
from art import INK, VERMILION
import scenes
from scenes import _seg_limb, ink_mountains, moon, night_sky, pagoda, pine, ridge


def _ellipse(cr, cx, cy, rx, ry, rot=0.0):
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(rot)
    cr.scale(rx, ry)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()


def _layer(w, h, draw, rgba=(0, 0, 0, 1)):
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(*rgba)
    draw(cr)
    return art.alpha_of(surf)


def _glow(cov, radius, gain=1.0):
    return np.clip(art.blur(cov, radius) * gain, 0, 1)


# --- people -----------------------------------------------------------------

def priest_on_ridge(cr, ox, oy, s):
    """The lute priest standing tall, feet apart, his robe and one sleeve
    streaming in the wind, the lute slung across his back with its neck over
    his shoulder. (ox, oy) is the ground between his feet."""
    def P(x, y):
        return (ox + x * s, oy + y * s)
    # the lute behind him: pear body at his hip, neck over the shoulder
    _ellipse(cr, *P(-17, -44), 10 * s, 17 * s, -0.55)
    cr.fill()
    _seg_limb(cr, [P(-12, -56), P(12, -100)], (4.2 * s,))
    _seg_limb(cr, [P(12, -100), P(19, -104), P(23, -99)], (3.6 * s, 3 * s))
    for k in range(3):
        px, py = P(13 + k * 3.2, -101 - k * 0.8)
        cr.rectangle(px - 0.8 * s, py - 3.5 * s, 1.6 * s, 7 * s)
        cr.fill()
    # legs and sandals under the hem
    _seg_limb(cr, [P(-4, -18), P(-10, -1)], (5.5 * s,))
    _seg_limb(cr, [P(4, -18), P(11, -1)], (5.5 * s,))
    _seg_limb(cr, [P(-14, 0), P(-7, 0)], (2.6 * s,))
    _seg_limb(cr, [P(8, 0), P(15, 0)], (2.6 * s,))
    # the robe, its hem blown out to the right
    art.catmull(cr, [P(-10, -14), P(-14, -40), P(-15, -62), P(-13, -72), P(-6, -77), P(6, -77),
                     P(13, -72), P(15, -60), P(17, -40), P(24, -24), P(38, -16), P(24, -13),
                     P(8, -17), P(-3, -13)], closed=True)
    cr.fill()
    # the left sleeve hanging heavy, the right one streaming
    art.catmull(cr, [P(-12, -72), P(-22, -56), P(-25, -38), P(-16, -36), P(-10, -52)], closed=True)
    cr.fill()
    art.catmull(cr, [P(12, -73), P(26, -64), P(44, -56), P(50, -50), P(38, -47), P(22, -52),
                     P(14, -58)], closed=True)
    cr.fill()
    art.brush_stroke(cr, [P(10, -62), P(30, -70), P(48, -66), P(60, -72)], 3.4 * s,
                     (0, 0, 0, 1), taper=(0.1, 0.8), seed=14)
    # neck and shaven head, chin lifted
    _seg_limb(cr, [P(0, -76), P(0.5, -82)], (6 * s,))
    _ellipse(cr, *P(0.5, -88), 7.2 * s, 8.2 * s, 0.1)
    cr.fill()
    for ex in (-1, 1):
        _ellipse(cr, *P(0.5 + ex * 7, -87), 1.8 * s, 2.8 * s)
        cr.fill()


def walking_monk(cr, ox, oy, s, seen_from_behind=True, point=False, staff=True):
    """A monk in a long robe seen from behind: shaven head, broad sleeves;
    one arm may point up, the other holds a ringed staff."""
    def P(x, y):
        return (ox + x * s, oy + y * s)
    art.catmull(cr, [P(-20, 0), P(-19, -30), P(-17, -56), P(-14, -70), P(-6, -74), P(6, -74),
                     P(14, -70), P(17, -56), P(19, -30), P(22, 0)], closed=True)
    cr.fill()
    # sleeves
    art.catmull(cr, [P(-14, -68), P(-24, -52), P(-26, -34), P(-16, -34), P(-14, -50)], closed=True)
    cr.fill()
    if point:
        _seg_limb(cr, [P(12, -68), P(26, -86), P(34, -106)], (8 * s, 5 * s))
        art.catmull(cr, [P(12, -70), P(22, -80), P(30, -94), P(26, -96), P(16, -84)], closed=True)
        cr.fill()
        _seg_limb(cr, [P(34, -106), P(37, -113)], (2 * s,))
    else:
        art.catmull(cr, [P(14, -68), P(24, -52), P(26, -34), P(16, -34), P(14, -50)], closed=True)
        cr.fill()
    _seg_limb(cr, [P(0, -72), P(0, -78)], (7 * s,))
    _ellipse(cr, *P(0, -84), 8 * s, 9 * s)
    cr.fill()
    for ex in (-1, 1):
        _ellipse(cr, *P(ex * 8, -83), 1.8 * s, 2.8 * s)
        cr.fill()
    if staff == 'plain':
        cr.set_line_width(1.8 * s)
        cr.move_to(*P(-22, -46))
        cr.line_to(*P(-36, 2))
        cr.stroke()
    elif staff:
        cr.set_line_width(1.6 * s)
        cr.move_to(*P(-24, -40))
        cr.line_to(*P(-28, 2))
        cr.move_to(*P(-24, -40))
        cr.line_to(*P(-21, -104))
        cr.stroke()
        cr.set_line_width(1.2 * s)
        cr.arc(*P(-21, -110), 5 * s, 0, 2 * math.pi)
        cr.stroke()


# --- PERFECT1: the temple at night ----------------------------------------------

def _temple_hall(w, h, x, base, s):
    """Masks of a great hall: its dark mass, the lit panels between its
    pillars, the tile ribs lit by the moon and the ridge line."""
    def mass(cr):
        ww = 112 * s
        cr.rectangle(x - ww, base - 9 * s, 2 * ww, 9 * s)                # stone plinth
        cr.rectangle(x - ww * 0.9, base - 50 * s, ww * 1.8, 42 * s)      # body
        ey = base - 50 * s
        # bracketing under the eaves
        cr.rectangle(x - ww * 1.0, ey - 6 * s, ww * 2.0, 7 * s)
        # the great roof: eaves sweeping up at the corners, a steep upper slope
        cr.move_to(x - ww * 1.38, ey - 14 * s)
        cr.curve_to(x - ww * 1.2, ey - 2 * s, x - ww * 0.6, ey, x, ey)
        cr.curve_to(x + ww * 0.6, ey, x + ww * 1.2, ey - 2 * s, x + ww * 1.38, ey - 14 * s)
        cr.curve_to(x + ww * 1.1, ey - 16 * s, x + ww * 0.78, ey - 26 * s, x + ww * 0.62, ey - 44 * s)
        cr.line_to(x - ww * 0.62, ey - 44 * s)
        cr.curve_to(x - ww * 0.78, ey - 26 * s, x - ww * 1.1, ey - 16 * s, x - ww * 1.38, ey - 14 * s)
        cr.close_path()
        cr.fill()
        # ridge and its horned ends
        cr.rectangle(x - ww * 0.66, ey - 49 * s, ww * 1.32, 6 * s)
        cr.fill()
        for sx in (-1, 1):
            bx = x + sx * ww * 0.64
            cr.move_to(bx - sx * 3 * s, ey - 48 * s)
            cr.curve_to(bx + sx * 1 * s, ey - 58 * s, bx + sx * 7 * s, ey - 60 * s, bx + sx * 6 * s, ey - 52 * s)
            cr.curve_to(bx + sx * 5 * s, ey - 48 * s, bx + sx * 3 * s, ey - 46 * s, bx, ey - 44 * s)
            cr.close_path()
            cr.fill()
    ww = 112 * s
    panels = []
    n = 7
    span = ww * 1.8
    for i in range(n):
        px0 = x - ww * 0.9 + span * i / n + 4 * s
        panels.append((px0, base - 44 * s, span / n - 8 * s, 34 * s))

    def lit(cr):
        for (px, py, pw, ph) in panels:
            cr.rectangle(px, py, pw, ph)
        cr.fill()

    def lattice(cr):
        cr.set_line_width(0.9)
        for (px, py, pw, ph) in panels:
            for k in range(1, 4):
                cr.move_to(px + pw * k / 4, py)
                cr.line_to(px + pw * k / 4, py + ph)
            for k in range(1, 5):
                cr.move_to(px, py + ph * k / 5)
                cr.line_to(px + pw, py + ph * k / 5)
        cr.stroke()

    def ribs(cr):
        ey = base - 50 * s
        cr.set_line_width(0.8)
        for i in range(-22, 23):
            t = i / 22.0
            xt = x + t * ww * 0.62
            xb = x + t * ww * 1.3
            yb = ey - 2 * s - 11 * s * abs(t) ** 3
            cr.move_to(xt, ey - 43 * s)
            cr.curve_to(xt + (xb - xt) * 0.3, ey - 30 * s, xb - (xb - xt) * 0.1, ey - 12 * s, xb, yb)
        cr.stroke()

    def ridge_line(cr):
        ey = base - 50 * s
        cr.set_line_width(1.2)
        cr.move_to(x - ww * 0.66, ey - 49 * s)
        cr.line_to(x + ww * 0.66, ey - 49 * s)
        cr.move_to(x - ww * 0.62, ey - 43 * s)
        cr.curve_to(x - ww * 0.8, ey - 25 * s, x - ww * 1.1, ey - 15 * s, x - ww * 1.38, ey - 14 * s)
        cr.stroke()
    return (art.mask_from(w, h, mass), art.mask_from(w, h, lit), art.mask_from(w, h, lattice),
            art.mask_from(w, h, ribs), art.mask_from(w, h, ridge_line), panels)


def _cedars(w, h, seed, xs_, base, heights):
    rng = np.random.RandomState(seed)

    def d(cr):
        for x, ht in zip(xs_, heights):
            cr.move_to(x, base - ht)
            for k in range(9):
                t = (k + 1) / 9.0
                wd = 4 + 18 * t
                y = base - ht + ht * t
                cr.line_to(x + wd + rng.rand() * 3, y - 2)
                cr.line_to(x + wd * 0.55, y - 1)
            for k in range(9, -1, -1):
                t = (k + 1) / 9.0
                wd = 4 + 18 * t
                y = base - ht + ht * t
                cr.line_to(x - wd * 0.55, y - 1)
                cr.line_to(x - wd - rng.rand() * 3, y - 2)
            cr.close_path()
            cr.fill()
    return art.mask_from(w, h, d)


def _hitodama(w, h, x, y, r, lean, seed):
    """A ghost fire: a round head of pale flame and its wavering tail."""
    def d(cr):
        cr.arc(x, y, r, 0, 2 * math.pi)
        cr.fill()
        art.brush_stroke(cr, [(x, y), (x + lean * 0.4, y - r * 2.2), (x + lean, y - r * 4.2),
                              (x + lean * 0.6, y - r * 6.5)], r * 1.9, (0, 0, 0, 1),
                         taper=(0.0, 0.95), seed=seed)
    return art.mask_from(w, h, d)


def temple_night(w, h):
    ys, xs = np.mgrid[0:h, 0:w]
    img = night_sky(h, w, 311, top=np.array([7, 9, 24]), low=np.array([36, 42, 74]))
    mx, my, mr = 292, 92, 60
    img = moon(img, mx, my, mr, 8, glow=2.2, colour=(242, 226, 184))
    # thin clouds drifting across the moon's lower edge
    c = art.fbm(h, w, 77, 40, 4)
    streak = np.clip(1 - np.abs(ys - 126 - 18 * (c - 0.5) * 2) / 9.0, 0, 1) * np.clip((c - 0.35) * 2.5, 0, 1)
    img = art.over(img, np.array([28, 30, 52]), streak * 0.6 * np.clip(1 - np.abs(xs - mx) / 200.0, 0, 1))
    img = ink_mountains(img, 30, [(196, 30, 0.45, 110), (222, 22, 0.7, 70)], colour=np.array([10, 12, 26]))
    # dark cedars around the precinct
    ced = _cedars(w, h, 5, [150, 166, 184, 404, 424, 440], 240, [92, 120, 84, 110, 90, 128])
    img = art.over(img, np.array([8, 10, 20]), ced)
    # the pagoda at the left, dark against the sky
    pg = art.mask_from(w, h, lambda cr: pagoda(cr, 70, 246, 1.08))
    img = art.over(img, np.array([6, 7, 14]), pg)
    # the great hall, its ridge on the moon
    base = 250
    mass, lit, lattice, ribs, rline, panels = _temple_hall(w, h, mx, base, 1.0)
    img = art.over(img, np.array([6, 6, 14]), mass)
    img = art.over(img, np.array([70, 80, 120]), ribs * mass * 0.45)
    img = art.over(img, np.array([150, 150, 170]), rline * 0.45)
    # the halls lit from within, eerily: a cold ghost-green light with an
    # ember glow at the floor
    pan = lit
    grad = np.clip((ys - (base - 44)) / 34.0, 0, 1)[:, :, None]
    flick = art.fbm(h, w, 19, 6, 2)[:, :, None]
    cold = np.array([150, 232, 196]) * (0.75 + 0.4 * flick)
    warm = np.array([236, 120, 50])
    col = cold * (1 - grad ** 2) + warm * grad ** 2
    img = art.over(img, col, pan * 0.95)
    img = art.over(img, np.array([8, 12, 14]), lattice * pan * 0.8)
    # shadows of figures moving behind two panels
    shade = art.mask_from(w, h, lambda cr: (_ellipse(cr, panels[2][0] + 10, base - 24, 6, 14),
                                            cr.fill(), _ellipse(cr, panels[2][0] + 10, base - 42, 4, 5),
                                            cr.fill(), _ellipse(cr, panels[5][0] + 18, base - 22, 7, 16),
                                            cr.fill()))
    img = art.over(img, np.array([30, 60, 60]), shade * pan * 0.7)
    halo = _glow(pan, 9, 1.4) * (1 - pan)
    img = art.over(img, np.array([110, 200, 170]), halo * 0.4)
    # the light spilling over the courtyard and a band of ground mist
    spill = art.mask_from(w, h, lambda cr: (cr.move_to(mx - 100, base), cr.line_to(mx + 100, base),
                                            cr.line_to(mx + 150, h), cr.line_to(mx - 150, h),
                                            cr.close_path(), cr.fill()))
    fall = np.clip(1 - (ys - base) / 50.0, 0, 1)
    img = art.over(img, np.array([20, 22, 30]), np.clip((ys - base + 2) / 3.0, 0, 1) * 0.9)
    img = art.over(img, np.array([90, 160, 140]), art.blur(spill, 6) * fall * 0.28)
    mist = art.fbm(h, w, 12, 40, 4)
    band = np.clip(1 - np.abs(ys - 238) / 20.0, 0, 1)
    img = art.over(img, np.array([110, 130, 150]), band * np.clip(mist - 0.3, 0, 1) * 0.55)
    # ghost fires drifting round the hall
    for (gx, gy, gr, lean, sd) in ((176, 186, 3.4, 6, 1), (408, 176, 3.0, -5, 2),
                                   (214, 148, 2.4, 4, 3), (384, 214, 2.6, -3, 4)):
        gm = _hitodama(w, h, gx, gy, gr, lean, sd)
        img = art.over(img, np.array([140, 220, 230]), _glow(gm, 5, 1.5) * 0.45)
        img = art.over(img, np.array([214, 246, 250]), gm * 0.85)
    # somebody on the ridge, black against the moon; a glint where his eyes are
    fig = _layer(w, h, lambda cr: priest_on_ridge(cr, mx - 4, base - 99, 0.98))
    img = art.over(img, np.array([4, 4, 8]), fig)
    rim = np.clip(fig - np.roll(np.roll(fig, 1, 1), 1, 0), 0, 1)
    img = art.over(img, np.array([210, 200, 170]), rim * 0.5)
    for ex in (-2.3, 2.7):
        gx, gy = mx - 4 + ex, base - 99 - 88 * 0.98 + 0.5
        eg = art.mask_from(w, h, lambda cr, gx=gx, gy=gy: (cr.arc(gx, gy, 0.8, 0, 2 * math.pi), cr.fill()))
        img = art.over(img, np.array([250, 200, 90]), np.clip(eg * 1.2 + _glow(eg, 1.2, 1.5) * 0.3, 0, 1))
    # the master and the acolyte in the foreground, seen from behind: the
    # master points up at the roof, the boy holds up a lantern
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    walking_monk(cr, 96, 312, 1.08, point=True)
    walking_monk(cr, 156, 314, 0.78, point=False, staff=False)
    _seg_limb(cr, [(166, 258), (178, 246), (186, 232)], (5, 1.2))
    cr.set_line_width(1.2)
    cr.move_to(186, 232)
    cr.line_to(188, 240)
    cr.stroke()
    people = art.alpha_of(surf)
    # the lantern lights their edges from between them
    lx, ly = 188, 246
    lr = np.hypot(xs - lx, ys - ly)
    warmth = np.clip(1 - lr / 70.0, 0, 1) ** 2
    img = art.over(img, np.array([240, 150, 70]), warmth * 0.35)
    img = art.over(img, np.array([5, 4, 8]), people)
    edge = np.clip(people - np.roll(people, -2, 1), 0, 1) * np.clip(1 - lr / 90.0, 0, 1)
    img = art.over(img, np.array([240, 150, 70]), edge * 0.8)
    lant = art.mask_from(w, h, lambda cr: (_ellipse(cr, lx, ly, 6, 8), cr.fill()))
    img = art.over(img, np.array([250, 190, 110]), lant)
    ribs_l = art.mask_from(w, h, lambda cr: ([(cr.move_to(lx - 6, ly + k), cr.line_to(lx + 6, ly + k))
                                              for k in (-4, 0, 4)], cr.set_line_width(0.7), cr.stroke()))
    img = art.over(img, np.array([200, 90, 40]), ribs_l * lant * 0.8)
    mark = art.mask_from(w, h, lambda cr: (cr.rectangle(lx - 1.5, ly - 2, 3, 4), cr.fill()))
    img = art.over(img, VERMILION * 0.9, mark * 0.9)
    # the foreground falls away into the dark
    img = art.over(img, np.array([3, 3, 6]), np.clip((ys - 270) / 28.0, 0, 1) * 0.6 * (1 - people))
    g = art.gold_leaf(h, w, 71, 0.012, (1, 2.6), region=lambda x, y: 0.6 if y < 60 else 0.0)
    img = art.over(img, art.gold_texture(h, w, 3), g * 0.5)
    img = scenes.gold_border(img, 1)
    return art.to_u8(img)


def _ship(w, h, x0, y0, s):
    """A coasting ship sailing to the left: masks of the hull, the sail,
    the sail's seams, the rigging and the treasure piled on deck."""
    def P(x, y):
        return (x0 + x * s, y0 + y * s)

    def hull(cr):
        cr.move_to(*P(0, -16))
        cr.curve_to(*P(6, -8), *P(14, -1), *P(26, 0))
        cr.line_to(*P(88, 0))
        cr.curve_to(*P(98, -2), *P(104, -12), *P(108, -24))
        cr.line_to(*P(100, -22))
        cr.curve_to(*P(70, -14), *P(30, -12), *P(0, -16))
        cr.close_path()
        cr.fill()
        # the stern house and its little roof
        cr.rectangle(*P(80, -30), 18 * s, 12 * s)
        cr.fill()
        cr.move_to(*P(77, -29))
        cr.line_to(*P(101, -33))
        cr.line_to(*P(101, -30))
        cr.line_to(*P(77, -27))
        cr.close_path()
        cr.fill()
        # rudder
        cr.move_to(*P(100, -8))
        cr.line_to(*P(112, 4))
        cr.line_to(*P(104, 6))
        cr.close_path()
        cr.fill()
        # mast and yard
        cr.rectangle(*P(51, -104), 2.6 * s, 92 * s)
        cr.fill()
        cr.set_line_width(2.4 * s)
        cr.move_to(*P(20, -94))
        cr.line_to(*P(86, -96))
        cr.stroke()

    def sail_path(cr):
        cr.move_to(*P(22, -92))
        cr.curve_to(*P(40, -95), *P(66, -95), *P(84, -94))
        cr.curve_to(*P(90, -70), *P(90, -46), *P(84, -26))
        cr.curve_to(*P(64, -22), *P(42, -22), *P(24, -26))
        cr.curve_to(*P(16, -46), *P(16, -70), *P(22, -92))
        cr.close_path()

    def sail(cr):
        sail_path(cr)
        cr.fill()

    def seams(cr):
        cr.set_line_width(0.7)
        for k in range(1, 10):
            t = k / 10.0
            x = 22 + 62 * t
            bulge = 6 * math.sin(t * math.pi) * 0 - 4 * (1 - abs(t - 0.5) * 2)
            cr.move_to(*P(x, -93))
            cr.curve_to(*P(x + bulge, -70), *P(x + bulge, -46), *P(x, -24))
        cr.stroke()
        # the owner's mark: a ring on the sail
        cr.set_line_width(2.6 * s)
        cr.arc(*P(53, -60), 11 * s, 0, 2 * math.pi)
        cr.stroke()

    def rigging(cr):
        cr.set_line_width(0.6)
        cr.move_to(*P(52, -104))
        cr.line_to(*P(0, -16))
        cr.move_to(*P(52, -104))
        cr.line_to(*P(104, -22))
        for k in range(5):
            cr.move_to(*P(24 + k * 15, -26))
            cr.line_to(*P(30 + k * 12, -14))
        cr.stroke()

    def treasure(cr):
        for bx, by, bw, bh in ((12, -22, 9, 6), (22, -21, 8, 5), (16, -27, 7, 5), (60, -20, 10, 6),
                               (70, -21, 7, 7)):
            cr.rectangle(*P(bx, by), bw * s, bh * s)
        cr.fill()
    return tuple(art.mask_from(w, h, f) for f in (hull, sail, seams, rigging, treasure))


def _grave(cr, x, y, s):
    """The master's grave on a mountain ledge: a stone, the tall wooden
    tablet, his staff and his hat left leaning against them."""
    def P(a, b):
        return (x + a * s, y + b * s)
    cr.rectangle(*P(-4, -40), 5 * s, 40 * s)                 # the tablet
    cr.move_to(*P(-4, -40))
    cr.line_to(*P(-1.5, -44))
    cr.line_to(*P(1, -40))
    cr.close_path()
    cr.fill()
    _ellipse(cr, *P(-14, -7), 7 * s, 8 * s)                  # the stone
    cr.fill()
    cr.rectangle(*P(-22, -3), 18 * s, 3 * s)
    cr.fill()


def how_it_ended(w, h):
    ys, xs = np.mgrid[0:h, 0:w]
    img = night_sky(h, w, 314, top=np.array([8, 12, 32]), low=np.array([70, 74, 104]))
    # the setting moon over the sea
    img = moon(img, 92, 74, 26, 12, glow=2.6, colour=(240, 226, 190))
    horizon = 150
    sea_m = (ys >= horizon).astype(float)
    sea = np.array([18, 26, 52]) * (0.85 + 0.3 * art.fbm(h, w, 5, 12, 2))[:, :, None]
    sea = sea * (1 - 0.35 * np.clip((ys - horizon) / 120.0, 0, 1))[:, :, None]
    img = img * (1 - sea_m[:, :, None]) + sea * sea_m[:, :, None]
    # wave strokes, pale where the moon lies on the water
    surf, cr = art.cairo_layer(w, h)
    rng = np.random.RandomState(9)
    for i in range(150):
        y = horizon + 3 + (rng.rand() ** 1.6) * 120
        x = rng.rand() * w
        ln = 6 + (y - horizon) * 0.25 + rng.rand() * 8
        art.brush_stroke(cr, [(x, y), (x + ln * 0.5, y - 1.2), (x + ln, y)], 0.8 + (y - horizon) * 0.012,
                         (0, 0, 0, 1), taper=(0.3, 0.5), seed=i)
    waves_m = art.alpha_of(surf)
    moonpath = np.clip(1 - np.abs(xs - 92) / (10 + (ys - horizon) * 0.7), 0, 1)
    img = art.over(img, np.array([90, 110, 150]), waves_m * 0.35 * sea_m)
    img = art.over(img, np.array([236, 222, 180]), waves_m * moonpath * 0.9 * sea_m)
    img = art.over(img, np.array([200, 190, 160]), moonpath * sea_m * 0.12)
    # the mountains on the right, where the master died
    def mount(cr):
        cr.move_to(262, horizon + 4)
        pts = [(282, 120), (300, 96), (318, 88), (336, 60), (352, 44), (366, 50), (380, 34),
               (398, 22), (414, 40), (430, 30), (450, 44)]
        for p in pts:
            cr.line_to(*p)
        cr.line_to(w, h)
        cr.line_to(262, h)
        cr.close_path()
        cr.fill()
    mm = art.mask_from(w, h, mount)
    far = art.mask_from(w, h, lambda cr: (cr.move_to(226, horizon), cr.line_to(262, 112), cr.line_to(290, 74),
                                          cr.line_to(316, 66), cr.line_to(350, 30), cr.line_to(370, horizon),
                                          cr.close_path(), cr.fill()))
    img = art.over(img, np.array([30, 36, 62]), art.blur(far, 1.5) * (0.4 + 0.4 * art.fbm(h, w, 91, 14, 3)))
    tex = art.fbm(h, w, 88, 10, 3)
    lit_side = np.clip((xs - 300) / 150.0, 0, 1) * 0.0 + np.clip(1 - (ys - 20) / 200.0, 0, 1)
    rock = np.array([14, 16, 30]) * (0.7 + 0.6 * tex[:, :, None])
    img = art.over(img, rock, art.blur(mm, 0.7))
    # the ink's wrinkles: short ragged strokes down the rock faces
    surf, cr = art.cairo_layer(w, h)
    for i in range(40):
        x = 296 + rng.rand() * 154
        y = 44 + rng.rand() * 96
        art.brush_stroke(cr, [(x, y), (x - 3 - rng.rand() * 3, y + 4 + rng.rand() * 4),
                              (x - 2 - rng.rand() * 6, y + 8 + rng.rand() * 6)], 2.2,
                         (0, 0, 0, 1), taper=(0.3, 0.6), seed=100 + i, dry=0.8)
    img = art.over(img, np.array([60, 66, 100]), art.alpha_of(surf) * mm * 0.4 * lit_side)
    # the ledge with the grave, lit by the moon
    ledge = art.mask_from(w, h, lambda cr: (cr.move_to(330, 132), cr.curve_to(360, 126, 400, 126, 434, 132),
                                            cr.line_to(434, 138), cr.curve_to(400, 134, 360, 134, 330, 138),
                                            cr.close_path(), cr.fill()))
    img = art.over(img, np.array([92, 96, 120]), ledge * 0.8)
    gm = _layer(w, h, lambda cr: _grave(cr, 392, 132, 1.0))
    img = art.over(img, np.array([176, 170, 150]), gm)
    # his staff and hat left beside it, a crow on the tablet
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    cr.set_line_width(1.4)
    cr.move_to(404, 131)
    cr.line_to(398, 92)
    cr.stroke()
    cr.arc(397.5, 88, 3.6, 0, 2 * math.pi)
    cr.set_line_width(1.0)
    cr.stroke()
    _ellipse(cr, 412, 126, 8, 4, -0.5)
    cr.fill()
    # the crow
    _ellipse(cr, 390, 85, 4.5, 3, -0.3)
    cr.fill()
    cr.arc(394, 82, 2, 0, 2 * math.pi)
    cr.fill()
    cr.move_to(395.5, 81.5)
    cr.line_to(399, 82)
    cr.line_to(395.5, 83)
    cr.fill()
    cr.move_to(386, 86)
    cr.line_to(380, 89)
    cr.line_to(385, 84)
    cr.fill()
    img = art.over_surf(img, surf, 1.0)
    hat = art.mask_from(w, h, lambda cr: (_ellipse(cr, 412, 126, 8, 4, -0.5), cr.set_line_width(0.8), cr.stroke()))
    img = art.over(img, np.array([150, 130, 90]), hat * 0.9)
    # a pine bent over the ledge
    pm = _layer(w, h, lambda cr: pine(cr, 436, 136, 0.55, 31))
    img = art.over(img, np.array([6, 8, 14]), pm)
    # incense smoke rising from the grave
    smoke = art.mask_from(w, h, lambda cr: art.brush_stroke(cr, [(378, 126), (374, 110), (380, 96), (372, 76), (378, 58)],
                                                             1.6, (0, 0, 0, 1), taper=(0.1, 0.9), seed=4))
    img = art.over(img, np.array([180, 180, 200]), art.blur(smoke, 1.0) * 0.5)
    # the ship sailing off with the treasure; its sail catches the moon
    x0, y0, s = 120, 170, 1.0
    hull, sail, seams, rig, tre = _ship(w, h, x0, y0, s)
    # reflection: the sail mirrored under the hull, broken by the waves
    mirror = np.zeros_like(sail)
    top, bot = int(y0 - 96), int(y0 - 20)
    for yy in range(top, bot):
        ty = int(2 * y0 - yy + 2)
        if 0 <= ty < h:
            mirror[ty] = sail[yy]
    below = np.clip((h - 80 - ys) / 10.0, 0, 1)
    img = art.over(img, np.array([200, 190, 150]), art.blur(mirror, 0.8) * waves_m * sea_m * below * 0.8)
    sail_col = np.array([222, 210, 176]) * (0.75 + 0.3 * np.clip((xs - x0 - 20) / 70.0, 0, 1))[:, :, None]
    img = art.over(img, sail_col, sail)
    img = art.over(img, np.array([120, 104, 80]), seams * sail * 0.8)
    img = art.over(img, INK, rig * 0.8)
    img = art.over(img, np.array([6, 6, 12]), hull)
    img = art.over(img, art.gold_texture(h, w, 19) * 1.1, tre)
    glint = _glow(tre, 3, 1.2) * (1 - tre)
    img = art.over(img, np.array([240, 200, 110]), glint * 0.45)
    # the priest at the stern with his lute, looking back
    pr = _layer(w, h, lambda cr: priest_on_ridge(cr, x0 + 90 * s, y0 - 31 * s, 0.22))
    img = art.over(img, np.array([6, 6, 12]), pr)
    # the wake
    wake = _layer(w, h, lambda cr: [art.brush_stroke(cr, [(x0 + 104, y0 + 2 + k * 3), (x0 + 130, y0 + 4 + k * 4),
                                                          (x0 + 165, y0 + 7 + k * 6)], 1.2, (0, 0, 0, 1),
                                                     taper=(0.1, 0.9), seed=60 + k) for k in range(3)])
    img = art.over(img, np.array([170, 180, 200]), wake * 0.55)
    # the shore and the road to town
    land = ridge(w, h, 226, 8, 52, 160)
    land = np.maximum(land, art.mask_from(w, h, lambda cr: (cr.move_to(0, 222), cr.curve_to(120, 214, 260, 210, w, 206),
                                                             cr.line_to(w, h), cr.line_to(0, h), cr.close_path(), cr.fill())))
    ground = np.array([16, 16, 26]) * (1 - 0.5 * np.clip((ys - 210) / 80.0, 0, 1))[:, :, None]
    img = img * (1 - land[:, :, None]) + ground * land[:, :, None]
    road = art.mask_from(w, h, lambda cr: (cr.move_to(300, h), cr.curve_to(280, 260, 200, 250, 120, 232),
                                           cr.curve_to(90, 226, 70, 222, 56, 218),
                                           cr.curve_to(76, 222, 110, 228, 140, 236),
                                           cr.curve_to(230, 256, 330, 262, 380, h), cr.close_path(), cr.fill()))
    img = art.over(img, np.array([70, 72, 92]), art.blur(road, 1.0) * 0.55)
    # the town at the end of the road: roofs and warm windows
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    for i, (tx, tw, th) in enumerate(((14, 26, 12), (36, 20, 9), (52, 30, 14), (80, 18, 8), (2, 14, 8))):
        cr.rectangle(tx, 220 - th, tw, th)
        cr.move_to(tx - 3, 220 - th)
        cr.line_to(tx + tw / 2, 220 - th - 7)
        cr.line_to(tx + tw + 3, 220 - th)
        cr.close_path()
        cr.fill()
    town = art.alpha_of(surf)
    img = art.over(img, np.array([8, 8, 14]), town)
    wins = np.zeros((h, w))
    for (wx, wy) in ((20, 212), (28, 212), (42, 214), (58, 210), (66, 210), (74, 214), (84, 215)):
        wins = np.maximum(wins, art.mask_from(w, h, lambda cr, wx=wx, wy=wy: (cr.rectangle(wx, wy, 3, 3), cr.fill())))
    img = art.over(img, np.array([250, 170, 80]), np.clip(wins + _glow(wins, 4, 2.0) * 0.5, 0, 1))
    # golden mist parting the three scenes, as on a painted scroll: long soft
    # drifts with lobed edges that thin out at their ends, not bars
    ysf, xsf = np.mgrid[0:h, 0:w].astype(np.float64)
    wob = art.fbm(h, w, 23, 40, 3) - 0.5
    grain = art.fbm(h, w, 27, 12, 3)
    bm = np.zeros((h, w))
    for bx, by, bw, bh in ((-40, 190, 230, 16), (130, 200, 110, 11), (280, 156, 200, 15),
                           (-30, 248, 150, 13), (370, 236, 120, 13)):
        u = np.clip((xsf - bx) / bw, 0, 1)
        along = np.sin(u * math.pi) ** 0.6
        centre = by + bh * 0.5 + 3.0 * np.sin(xsf / 23.0 + bx) + 5.0 * wob
        across = np.exp(-((ysf - centre) / (bh * 0.42)) ** 2)
        bm = np.maximum(bm, along * across)
    bm = np.clip(bm * (0.75 + 0.5 * grain), 0, 1)
    img = art.over(img, art.gold_texture(h, w, 23) * 0.8, bm * 0.32)
    flakes = art.gold_leaf(h, w, 29, 0.04, (1, 2.0)) * (bm > 0.5)
    img = art.over(img, art.gold_texture(h, w, 24), flakes * 0.35)
    # the acolyte walking off to town, his bundle on his back
    surf, cr = art.cairo_layer(w, h)
    cr.set_source_rgba(0, 0, 0, 1)
    ax, ay, s2 = 292, 294, 0.8
    walking_monk(cr, ax, ay, s2, staff='plain')
    _ellipse(cr, ax + 4 * s2, ay - 62 * s2, 15 * s2, 11 * s2, 0.2)
    cr.fill()
    acol = art.alpha_of(surf)
    img = art.over(img, np.array([6, 6, 12]), acol)
    edge = np.clip(acol - np.roll(np.roll(acol, 1, 1), 1, 0), 0, 1)
    img = art.over(img, np.array([200, 200, 210]), edge * 0.75)
    # the bundle's cloth: indigo with a pale pattern knot
    bun = art.mask_from(w, h, lambda cr: (_ellipse(cr, ax + 4 * s2, ay - 62 * s2, 14 * s2, 10 * s2, 0.2), cr.fill()))
    img = art.over(img, np.array([40, 60, 110]), bun * 0.9)
    knot = art.mask_from(w, h, lambda cr: (cr.set_line_width(1.0), [cr.arc(ax + 4 * s2 + dx, ay - 62 * s2 + dy, 2.4, 0, 2 * math.pi)
                                                                    for dx, dy in ((-5, -3), (4, 2), (-2, 4))], cr.stroke()))
    img = art.over(img, np.array([200, 210, 230]), knot * bun * 0.7)
    img = art.over(img, np.array([2, 2, 6]), np.clip((ys - 276) / 20.0, 0, 1) * 0.5 * (1 - acol))
    g = art.gold_leaf(h, w, 81, 0.012, (1, 2.6), region=lambda x, y: 0.6 if y < 60 else 0.0)
    img = art.over(img, art.gold_texture(h, w, 4), g * 0.5)
    img = scenes.gold_border(img, 4)
    return art.to_u8(img)
