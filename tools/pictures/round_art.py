"""The six round backgrounds, one for each scripture. They stay pale washi
where the black line of characters and the figure sit (the middle of the
picture), and carry their motif in the margins, in the sky above the boxes
and along the foot."""
import math

import cairo
import numpy as np

import art
from art import GOLD
import scenes
from scenes import clouds, frame, lightning, lotus, ridge, star_lattice, waves

W, H = 480, 390
YS, XS = np.mgrid[0:H, 0:W]

HEART_SUTRA = ('観自在菩薩行深般若波羅蜜多時照見五蘊皆空度一切苦厄舎利子色不異空空不異色色即是空'
               '空即是色受想行識亦復如是舎利子是諸法空相不生不滅不垢不浄不増不減是故空中無色無受想'
               '行識無眼耳鼻舌身意無色声香味触法無眼界乃至無意識界無無明亦無無明尽乃至無老死亦無老'
               '死尽無苦集滅道無智亦無得以無所得故菩提薩埵依般若波羅蜜多故心無罣礙無罣礙故無有恐怖')


def _layer(draw):
    surf, cr = art.cairo_layer(W, H)
    cr.set_source_rgba(0, 0, 0, 1)
    draw(cr)
    return art.alpha_of(surf)


def _quiet(strength=1.0):
    """1 in the middle where the line and the figure sit, 0 in the margins."""
    qx = np.clip(1 - (np.abs(XS - 240) - 150) / 40.0, 0, 1)
    qy = np.clip(1 - (np.abs(YS - 215) - 115) / 30.0, 0, 1)
    return qx * qy * strength


def _sutra_columns(img, x0, x1, colour, alpha, seed):
    """Columns of the Heart Sutra in a copyist's hand on ruled paper."""
    rules = _layer(lambda cr: ([(cr.move_to(x + 0.5, 20), cr.line_to(x + 0.5, H - 20))
                                for x in range(x0, x1 + 1, 18)], cr.set_line_width(0.8), cr.stroke()))
    img = art.over(img, np.array([196, 120, 90]), rules * 0.22)
    k = seed * 37 % len(HEART_SUTRA)

    def chars(cr):
        nonlocal k
        cr.select_font_face('IPAMincho')
        cr.set_font_size(13)
        for x in range(x0, x1 - 17, 18):
            for y in range(28, H - 30, 15):
                ch = HEART_SUTRA[k % len(HEART_SUTRA)]
                k += 1
                xb, yb, tw, th, _, _ = cr.text_extents(ch)
                cr.move_to(x + 9 - tw / 2 - xb, y + 13)
                cr.show_text(ch)
    cov = _layer(chars)
    return art.over(img, colour, cov * alpha)


def _enso(img, cx, cy, r, width, alpha, seed):
    surf, cr = art.cairo_layer(W, H)
    art.brush_stroke(cr, [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in np.linspace(-2.0, 3.9, 28)],
                     width, (0, 0, 0, 1), taper=(0.06, 0.3), seed=seed, dry=0.75)
    return art.over_surf(img, surf, alpha)


def _great_wave(img, x, y, s, flip, colour, alpha, seed):
    """A curling wave crest with claws of foam, in the manner of the prints."""
    sx = -1 if flip else 1

    def P(a, b):
        return (x + sx * a * s, y + b * s)

    def body(cr):
        art.catmull(cr, [P(-70, 40), P(-40, 10), P(-10, -30), P(20, -52), P(50, -54), P(68, -40),
                         P(62, -26), P(46, -32), P(34, -22), P(40, -6), P(60, 20), P(80, 40)], closed=True)
        cr.fill()
    m = _layer(body)
    img = art.over(img, colour, m * alpha)
    # inner lines of the water
    surf, cr = art.cairo_layer(W, H)
    for k in range(5):
        o = k * 7
        art.brush_stroke(cr, [P(-60 + o, 40), P(-30 + o * 0.8, 6 - o * 0.4), P(0 + o * 0.6, -26 - o * 0.3),
                              P(30, -42 + o * 0.4)], 1.3, (0, 0, 0, 1), taper=(0.2, 0.6), seed=seed + k)
    img = art.over(img, np.array([250, 250, 246]), art.alpha_of(surf) * m * 0.55)
    # foam claws along the crest
    surf, cr = art.cairo_layer(W, H)
    for k in range(9):
        t = k / 8.0
        bx, by = -20 + 84 * t, -34 - 20 * math.sin(t * math.pi * 0.9)
        cr.arc(*P(bx, by), 3.2 * s, 0, 2 * math.pi)
        cr.fill()
        art.brush_stroke(cr, [P(bx, by), P(bx + 4, by + 6), P(bx + 2, by + 10)], 2.2 * s, (0, 0, 0, 1),
                         taper=(0.0, 0.9), seed=seed + 20 + k)
    foam = art.alpha_of(surf)
    img = art.over(img, colour, np.clip(foam - m, 0, 1) * alpha)
    img = art.over(img, np.array([252, 252, 248]), foam * m * 0.8)
    return img


def _flame_motif(img, x, y, s, colour, alpha, seed):
    """Stylised flames of the kind that ring a guardian's halo."""
    rng = np.random.RandomState(seed)

    def d(cr):
        for k in range(7):
            fx = x + (k - 3) * 13 * s
            ht = (30 + rng.rand() * 24) * s * (1 - abs(k - 3) * 0.12)
            lean = rng.randn() * 4 * s
            cr.move_to(fx - 8 * s, y)
            cr.curve_to(fx - 10 * s, y - ht * 0.5, fx + lean, y - ht * 0.7, fx + lean * 1.5, y - ht)
            cr.curve_to(fx + 2 * s, y - ht * 0.6, fx + 10 * s, y - ht * 0.4, fx + 8 * s, y)
            cr.close_path()
            cr.fill()
    m = _layer(d)
    inner = _layer(lambda cr: (cr.translate(x, y), cr.scale(0.6, 0.55), cr.translate(-x, -y), d(cr)))
    img = art.over(img, colour, m * alpha)
    return art.over(img, np.array([236, 176, 90]), inner * alpha * 0.9)


def _boat(img, x, y, s, colour, alpha):
    def d(cr):
        cr.move_to(x - 22 * s, y - 6 * s)
        cr.curve_to(x - 14 * s, y + 2 * s, x + 14 * s, y + 2 * s, x + 24 * s, y - 8 * s)
        cr.line_to(x + 18 * s, y - 4 * s)
        cr.line_to(x - 16 * s, y - 3 * s)
        cr.close_path()
        cr.fill()
        cr.rectangle(x - 1 * s, y - 34 * s, 1.6 * s, 30 * s)
        cr.fill()
        cr.move_to(x + 1 * s, y - 32 * s)
        cr.curve_to(x + 14 * s, y - 26 * s, x + 16 * s, y - 14 * s, x + 12 * s, y - 7 * s)
        cr.line_to(x + 1 * s, y - 7 * s)
        cr.close_path()
        cr.fill()
    return art.over(img, colour, _layer(d) * alpha)


def _drum_ring(img, cx, cy, r, colour, alpha):
    """The thunder god's ring of drums, each with its three commas."""
    def d(cr):
        cr.set_line_width(2.2)
        cr.arc(cx, cy, r, 0, 2 * math.pi)
        cr.stroke()
        for k in range(8):
            a = k * math.pi / 4
            dx, dy = cx + r * math.cos(a), cy + r * math.sin(a)
            cr.arc(dx, dy, 9, 0, 2 * math.pi)
            cr.fill()
    m = _layer(d)
    img = art.over(img, colour, m * alpha)

    def tomoe(cr):
        for k in range(8):
            a = k * math.pi / 4
            dx, dy = cx + r * math.cos(a), cy + r * math.sin(a)
            for j in range(3):
                b = j * 2 * math.pi / 3 + k
                cr.arc(dx + 3.4 * math.cos(b), dy + 3.4 * math.sin(b), 2.2, 0, 2 * math.pi)
                cr.fill()
    return art.over(img, np.array([246, 236, 210]), _layer(tomoe) * m * 0.9)


def _seated_buddha(cr, x, y, s):
    """A tiny seated buddha: lotus seat, crossed legs, body, head, halo."""
    cr.save()
    cr.translate(x, y)
    cr.scale(s, s)
    cr.move_to(-10, 0)
    cr.curve_to(-8, -4, 8, -4, 10, 0)
    cr.close_path()
    cr.fill()
    cr.save()
    cr.translate(0, -5)
    cr.scale(9, 3.4)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()
    cr.fill()
    cr.move_to(-5.5, -6)
    cr.curve_to(-6, -12, -4, -15, 0, -15)
    cr.curve_to(4, -15, 6, -12, 5.5, -6)
    cr.close_path()
    cr.fill()
    cr.arc(0, -18, 3, 0, 2 * math.pi)
    cr.fill()
    cr.set_line_width(0.8)
    cr.arc(0, -17, 6.5, 0, 2 * math.pi)
    cr.stroke()
    cr.restore()


def _arabesque_band(img, y0, y1, colour, alpha, seed):
    """A band of interlaced eight-point stars between two rules."""
    band = (YS >= y0) & (YS < y1)
    lattice = star_lattice(W, H, y1 - y0)
    lat = np.roll(lattice, (y0 + (y1 - y0) // 2) % (y1 - y0), axis=0)
    img = art.over(img, colour, lat * band * alpha)
    rules = _layer(lambda cr: (cr.set_line_width(1.0), cr.move_to(0, y0 + 0.5), cr.line_to(W, y0 + 0.5),
                               cr.move_to(0, y1 - 0.5), cr.line_to(W, y1 - 0.5), cr.stroke()))
    return art.over(img, colour, rules * alpha * 1.2)


# The paper of each mode's background, in mode order; a mode past the list
# takes the last one (and, below, the mixed mode's leaves until it has art
# of its own).
PAPERS = [np.array([244, 236, 219]), np.array([238, 240, 236]), np.array([234, 236, 238]),
          np.array([247, 238, 214]), np.array([246, 236, 214]), np.array([243, 237, 223])]


def round_background(mode):
    seed = 200 + mode
    base = PAPERS[min(mode, len(PAPERS) - 1)]
    img = art.paper(H, W, seed, base=base.astype(np.float64))
    quiet = _quiet()
    if mode == 0:
        # the Heart Sutra: copied out in columns at both margins, a great
        # ensō behind the figure, lotuses at the foot
        img = _sutra_columns(img, 8, 134, np.array([60, 52, 56]), 0.16, 1)
        img = _sutra_columns(img, 346, 472, np.array([60, 52, 56]), 0.16, 5)
        # everything stays above the input line (y 345 and below)
        img = _enso(img, 250, 192, 137, 24, 0.13, 4)
        img = lotus(img, 70, 341, 1.0, 0.22)
        img = lotus(img, 410, 341, 0.85, 0.2)
        g = art.gold_leaf(H, W, seed, 0.03, (1, 3.5), region=lambda x, y: 0.0 if 130 < x < 350 else 0.8)
        img = art.over(img, art.gold_texture(H, W, seed), g * 0.45)
    elif mode == 1:
        # Kannon, first half: the perils the sutra names, fire, the sea, and
        # the boat that comes through; a halo of mercy over all
        r = np.hypot(XS - 250, YS - 190)
        img = art.over(img, np.array([226, 206, 150]), np.clip(1 - np.abs(r - 150) / 3.0, 0, 1) * 0.35)
        img = art.over(img, np.array([236, 220, 170]), np.clip(1 - r / 200.0, 0, 1) ** 2 * 0.25)
        img = _flame_motif(img, 424, 132, 0.9, np.array([220, 130, 96]), 0.22, 3)
        img = clouds(img, seed, np.array([150, 160, 180]), 0.12)
        # the sea and its waves end above the input line (y 345 and below)
        img = waves(img, 292, np.array([70, 100, 140]), 0.16, bottom=343)
        img = _great_wave(img, 40, 311, 0.8, False, np.array([56, 86, 130]), 0.5, 5)
        img = _great_wave(img, 448, 317, 0.65, True, np.array([56, 86, 130]), 0.42, 9)
        img = _boat(img, 450, 276, 0.6, np.array([40, 50, 70]), 0.5)
        g = art.gold_leaf(H, W, seed, 0.025, (1, 3), region=lambda x, y: 0.7 if y < 90 else 0.05)
        img = art.over(img, art.gold_texture(H, W, seed), g * 0.4)
    elif mode == 2:
        # Kannon, second half: thunder rolling from the drum ring, lightning,
        # the rain of the teaching falling soft as petals
        sky = np.clip(1 - YS / 120.0, 0, 1) ** 1.5
        img = art.over(img, np.array([120, 128, 156]), sky * (0.35 + 0.3 * art.fbm(H, W, seed, 50, 3)))
        img = clouds(img, seed, np.array([100, 108, 136]), 0.2, low=True)
        img = _drum_ring(img, 420, 62, 40, np.array([70, 76, 104]), 0.6)
        for x0, seedl in ((378, 1), (96, 2)):
            m = lightning(W, H, x0, seedl)
            img = art.over(img, np.array([226, 180, 70]), art.blur(m, 1.6) * 0.35 * (1 - quiet))
            img = art.over(img, np.array([206, 150, 40]), m * 0.6 * (1 - quiet * 0.8))
        rng = np.random.RandomState(3)
        surf, cr = art.cairo_layer(W, H)
        cr.set_line_width(0.8)
        for _ in range(420):
            x, y = rng.rand() * W, rng.rand() * H
            cr.move_to(x, y)
            cr.line_to(x - 3, y + 11)
        cr.stroke()
        img = art.over(img, np.array([110, 126, 160]), art.alpha_of(surf) * 0.3 * (1 - 0.6 * quiet))
        # petals falling with the rain
        for i in range(40):
            px, py = rng.rand() * W, rng.rand() * H
            if quiet[int(py), int(px)] > 0.5 and rng.rand() < 0.7:
                continue
            pm = _layer(lambda cr, px=px, py=py, a=rng.rand() * 3: (cr.translate(px, py), cr.rotate(a), cr.scale(3.2, 1.6),
                                                                    cr.arc(0, 0, 1, 0, 2 * math.pi), cr.fill()))
            img = art.over(img, np.array([226, 150, 150]), pm * 0.55)
        ground = ridge(W, H, 336, 6, seed, 120)
        img = art.over(img, np.array([150, 170, 130]), ground * 0.35)
    elif mode == 3:
        # the ninth contemplation: Amida's radiance and countless buddhas in it
        ang = np.arctan2(YS - 190, XS - 250)
        r = np.hypot(XS - 250, YS - 190)
        rays = (0.5 + 0.5 * np.cos(ang * 48)) ** 8 * np.clip(1 - r / 360, 0, 1)
        img = art.over(img, np.array([222, 180, 90]), rays * 0.22)
        for rr, a in ((150, 0.3), (162, 0.18)):
            img = art.over(img, GOLD, np.clip(1 - np.abs(r - rr) / 2.5, 0, 1) * a)
        glow = np.clip(1 - r / 230.0, 0, 1) ** 2
        img = art.over(img, np.array([250, 232, 180]), glow * 0.3)
        # the buddhas, rank on rank, smaller towards the top
        surf, cr = art.cairo_layer(W, H)
        cr.set_source_rgba(0, 0, 0, 1)
        for row, (y, s, n) in enumerate(((30, 0.62, 15), (52, 0.7, 14), (372, 0.9, 12))):
            for k in range(n):
                x = 22 + (W - 44) * (k + 0.5 * (row % 2)) / n
                if y < 90 and (50 < x < 106 or 290 < x < 450):
                    continue
                _seated_buddha(cr, x, y, s)
        for y in range(110, 350, 28):
            for x in (22, 458):
                _seated_buddha(cr, x, y, 0.72)
        bud = art.alpha_of(surf)
        img = art.over(img, np.array([196, 150, 70]), bud * 0.55)
        img = lotus(img, 250, 352, 1.6, 0.2)
        g = art.gold_leaf(H, W, seed, 0.035, (1, 3))
        img = art.over(img, art.gold_texture(H, W, seed), g * 0.4 * (1 - 0.5 * quiet))
    elif mode == 4:
        # the suras: a desert night above, a girih band, an arch of fine gold
        # lines round the middle, dunes at the foot; no figures
        night = np.clip(1 - (YS - 4) / 86.0, 0, 1)
        sky = np.array([24, 34, 78]) * (1 - YS / 90.0)[:, :, None] + np.array([120, 110, 130]) * (YS / 90.0)[:, :, None]
        img = art.over(img, sky, night ** 0.8 * 0.92)
        rng = np.random.RandomState(seed)
        for _ in range(70):
            x, y = rng.randint(8, W - 8), rng.randint(8, 70)
            b = rng.rand() ** 2
            img[y, x] = img[y, x] * (1 - b) + np.array([250, 240, 210]) * b
        cres = art.mask_from(W, H, lambda cr: (cr.arc(240, 40, 17, 0, 2 * math.pi), cr.new_sub_path(),
                                              cr.arc(247, 35, 14.5, 0, 2 * math.pi),
                                              cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD), cr.fill()))
        img = art.over(img, np.array([250, 226, 150]), cres)
        star8 = art.mask_from(W, H, lambda cr: ([(cr.move_to(262 + 6 * math.cos(k * math.pi / 4), 28 + 6 * math.sin(k * math.pi / 4)),
                                                  cr.line_to(262 + 2 * math.cos(k * math.pi / 4 + math.pi / 8), 28 + 2 * math.sin(k * math.pi / 4 + math.pi / 8)),
                                                  cr.line_to(262, 28), cr.close_path()) for k in range(8)], cr.fill()))
        img = art.over(img, np.array([250, 226, 150]), star8)
        img = _arabesque_band(img, 84, 94, np.array([170, 130, 60]), 0.6, seed)
        lat = star_lattice(W, H, 40)
        img = art.over(img, np.array([176, 140, 80]), lat * 0.14 * (1 - 0.5 * quiet))

        def arch(cr):
            cr.set_line_width(1.4)
            for o in (0, 7):
                cr.move_to(40 + o, 380)
                cr.line_to(40 + o, 190)
                cr.curve_to(40 + o, 140, 160 + o, 118, 240, 100 + o)
                cr.curve_to(320 - o, 118, 440 - o, 140, 440 - o, 190)
                cr.line_to(440 - o, 380)
            cr.stroke()
        am = art.mask_from(W, H, arch)
        img = art.over(img, art.gold_texture(H, W, seed), am * 0.6)
        for i, (b, a) in enumerate(((318, 14), (332, 10), (344, 7))):
            m = ridge(W, H, b, a, seed + i, 140)
            img = art.over(img, np.array([214, 180, 124]) - i * 10, m * 0.3)
        # lapis and gold in the lower corners
        for cx in (0, W):
            c = np.clip(1 - np.hypot(XS - cx, YS - H) / 70.0, 0, 1)
            img = art.over(img, np.array([40, 70, 140]), c * 0.35)
    else:
        # all five together: leaves of coloured paper, each with its motif
        rng = np.random.RandomState(seed)
        cols = [np.array([234, 220, 194]), np.array([216, 226, 232]), np.array([230, 212, 204]),
                np.array([240, 226, 176]), np.array([222, 228, 212])]
        leaves = [(-10, 96, 130, 120, 0), (380, 120, 120, 110, 1), (330, 286, 160, 110, 2),
                  (-20, 260, 150, 130, 3), (150, 300, 180, 100, 4), (120, -20, 150, 110, 2),
                  (406, -10, 90, 100, 3)]
        for i, (x0, y0, pw, ph, c) in enumerate(leaves):
            rot = rng.randn() * 0.06
            m = art.mask_from(W, H, lambda cr: (cr.translate(x0 + pw / 2, y0 + ph / 2), cr.rotate(rot),
                                                cr.rectangle(-pw / 2, -ph / 2, pw, ph), cr.fill()))
            m = art.roughen(m, seed + i, 0.4, 1.5)
            img = art.over(img, cols[c], m * 0.6)
            edge = np.clip(m - art.blur(m, 1.2), 0, 1)
            img = art.over(img, np.array([170, 150, 120]), edge * 0.5)
            # the leaf's motif, pale
            sub = np.zeros((H, W))
            if c == 0:
                sub = _layer(lambda cr: art.brush_stroke(cr, [(x0 + pw / 2 + 36 * math.cos(a), y0 + ph / 2 + 36 * math.sin(a))
                                                              for a in np.linspace(-2.0, 3.9, 20)], 8, (0, 0, 0, 1),
                                                             taper=(0.06, 0.3), seed=5, dry=0.6))
            elif c == 1:
                sub = scenes.waves(np.zeros((H, W, 3)), y0 + ph * 0.45, np.ones(3) * 255, 0.5)[:, :, 0] / 255.0
            elif c == 2:
                sub = lightning(W, H, x0 + pw * 0.5, 7 + i) * (YS > y0)
            elif c == 3:
                ang = np.arctan2(YS - y0 - ph / 2, XS - x0 - pw / 2)
                sub = (0.5 + 0.5 * np.cos(ang * 24)) ** 8 * 0.6
            else:
                sub = star_lattice(W, H, 36)
            mcol = [np.array([60, 56, 60]), np.array([70, 100, 140]), np.array([200, 150, 50]),
                    np.array([210, 170, 80]), np.array([160, 120, 60])][c]
            img = art.over(img, mcol, np.clip(sub, 0, 1) * m * 0.3 * (1 - 0.6 * quiet))
        g = art.gold_leaf(H, W, seed, 0.03, (1.5, 4))
        img = art.over(img, art.gold_texture(H, W, seed), g * 0.4 * (1 - 0.6 * quiet))
    # a vermilion hairline frame and corner gold, the same on every mode
    img = frame(img, seed)
    return art.to_u8(img)


def legibility(img):
    """Luma at the 5th percentile of the line area (the tests keep it at 170 or more)."""
    zone = img[95:345, 50:430].astype(np.float64)
    luma = 0.299 * zone[:, :, 0] + 0.587 * zone[:, :, 1] + 0.114 * zone[:, :, 2]
    return float(np.percentile(luma, 5))

