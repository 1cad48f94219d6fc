"""The priest's figure as one label map: every picture and mask of the body
comes from it, so the drawing, the part masks and the silhouette agree.

The map is built at SS times the figure's resolution from simple shapes, then
reduced to one label per pixel. Coordinates are figure pixels; pixel (c, r)
spans [c, c+1) x [r, r+1).
"""
import math

import cairo
import numpy as np

from parts import BACK_PARTS, FIG_H, FIG_W, FRONT_PARTS, PARTS, rect, outline_rect

SS = 4  # supersampling of the label map
W4, H4 = FIG_W * SS, FIG_H * SS


def mirror(x):
    return 199.0 - x


def _raster(draw):
    """Rasterise a cairo path (figure coordinates) into a boolean SS-map."""
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, W4)
    surf = cairo.ImageSurface(cairo.FORMAT_A8, W4, H4)
    cr = cairo.Context(surf)
    cr.set_antialias(cairo.ANTIALIAS_NONE)
    cr.scale(SS, SS)
    draw(cr)
    cr.fill()
    surf.flush()
    a = np.frombuffer(surf.get_data(), dtype=np.uint8).reshape(H4, stride)[:, :W4]
    return a > 127


def ellipse(cx, cy, rx, ry, angle=0.0):
    def d(cr):
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(angle)
        cr.scale(rx, ry)
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
    return _raster(d)


def polygon(pts):
    def d(cr):
        cr.move_to(*pts[0])
        for p in pts[1:]:
            cr.line_to(*p)
        cr.close_path()
    return _raster(d)


def smooth(pts):
    """Closed Catmull-Rom curve through pts."""
    def d(cr):
        n = len(pts)
        cr.move_to(*pts[0])
        for i in range(n):
            p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
            c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
            c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
            cr.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
        cr.close_path()
    return _raster(d)


# Sub-pixel centres in figure coordinates.
_ys, _xs = np.mgrid[0:H4, 0:W4]
X = (_xs + 0.5) / SS
Y = (_ys + 0.5) / SS


def capsule(a, b, r):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = np.clip(((X - ax) * dx + (Y - ay) * dy) / ll, 0, 1)
    px, py = ax + t * dx, ay + t * dy
    return (X - px) ** 2 + (Y - py) ** 2 <= r * r


def side(a, b, p):
    """True on the side of the line through a and b where point p lies."""
    def cross(x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])
    return (cross(X, Y) < 0) == (cross(*p) < 0)


def digit_capsule(k, base, r):
    """A finger or toe fitted to its rectangle: base names the corner it grows
    from ('BR', 'BL', 'TR', 'TL', 'B', 'T'), the tip is the opposite one."""
    x0, y0, x1, y1 = rect(k)
    pts = {'T': ((x0 + x1) / 2, y0 + r), 'B': ((x0 + x1) / 2, y1 - r),
           'TL': (x0 + r, y0 + r), 'TR': (x1 - r, y0 + r),
           'BL': (x0 + r, y1 - r), 'BR': (x1 - r, y1 - r)}
    opp = {'T': 'B', 'B': 'T', 'TL': 'BR', 'BR': 'TL', 'TR': 'BL', 'BL': 'TR'}
    return capsule(pts[base], pts[opp[base]], r)


def _spline_pts(pts, n=16):
    pts = np.asarray(pts, dtype=np.float64)
    out = []
    m = len(pts)
    for i in range(m - 1):
        p0, p1, p2, p3 = pts[max(i - 1, 0)], pts[i], pts[i + 1], pts[min(i + 2, m - 1)]
        for t in np.linspace(0, 1, n, endpoint=False):
            t2, t3 = t * t, t * t * t
            out.append(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2
                              + (-p0 + 3 * p1 - 3 * p2 + p3) * t3))
    out.append(pts[-1])
    return np.array(out)


def limb(spine, left, right):
    """A limb drawn round a spine curve: `left` and `right` give its half
    width on either side at each spine point, so muscles swell where they
    should and joints narrow. Round caps at both ends."""
    n = 16
    p = _spline_pts(spine, n)
    t_in = np.linspace(0, 1, len(spine))
    t = np.linspace(0, 1, len(p))
    rl = np.interp(t, t_in, left)
    rr = np.interp(t, t_in, right)
    # smooth the width profiles so the contour flows between the given points
    k = np.array([1, 4, 6, 4, 1], float) / 16
    for _ in range(3):
        rl = np.convolve(np.pad(rl, 2, mode='edge'), k, mode='valid')
        rr = np.convolve(np.pad(rr, 2, mode='edge'), k, mode='valid')
    d = np.gradient(p, axis=0)
    nrm = np.stack([-d[:, 1], d[:, 0]], axis=1)
    nrm /= np.hypot(nrm[:, 0], nrm[:, 1])[:, None]
    lft = p + nrm * rl[:, None]
    rgt = p - nrm * rr[:, None]

    def dr(cr):
        cr.move_to(*lft[0])
        for q in lft[1:]:
            cr.line_to(*q)
        for q in rgt[::-1]:
            cr.line_to(*q)
        cr.close_path()
    out = _raster(dr)
    for q, r in ((p[0], (rl[0] + rr[0]) / 2), (p[-1], (rl[-1] + rr[-1]) / 2)):
        out |= ellipse(q[0], q[1], r, r)
    return out


def tapered(a, b, ra, rb):
    """A finger or toe: round at both ends, ra wide at a, rb at b."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = np.clip(((X - ax) * dx + (Y - ay) * dy) / ll, 0, 1)
    px, py = ax + t * dx, ay + t * dy
    r = ra + (rb - ra) * t
    return (X - px) ** 2 + (Y - py) ** 2 <= r * r


_OPP = {'T': 'B', 'B': 'T', 'TL': 'BR', 'BR': 'TL', 'TR': 'BL', 'BL': 'TR'}


def digit(k, base, rb, rt, reach=4.0):
    """Finger or toe k filling its rectangle from the base corner to the tip
    corner, and the stump that carries it on into the hand or foot."""
    x0, y0, x1, y1 = rect(k)

    def corner(c, r):
        return ({'T': (x0 + x1) / 2, 'B': (x0 + x1) / 2}.get(c, x0 + r if 'L' in c else x1 - r),
                y0 + r if 'T' in c else y1 - r)
    b = corner(base, rb)
    tip = corner(_OPP[base], rt)
    ux, uy = b[0] - tip[0], b[1] - tip[1]
    ln = math.hypot(ux, uy)
    ux, uy = ux / ln, uy / ln
    own = tapered(b, tip, rb, rt)
    # beyond the base the digit runs on into the palm or the sole
    stump = tapered((b[0] + ux * reach, b[1] + uy * reach), b, rb * 1.3, rb)
    beyond = (X - b[0]) * ux + (Y - b[1]) * uy > 0
    return own & ~beyond, stump | (own & beyond)


def in_rect(k):
    x0, y0, x1, y1 = rect(k)
    return (X >= x0) & (X < x1) & (Y >= y0) & (Y < y1)


def build_label_map():
    """Integer label map at SS resolution: -1 is ground, else the part index."""
    L = np.full((H4, W4), -1, dtype=np.int16)

    def put(mask, k):
        L[mask] = k

    body = np.zeros((H4, W4), dtype=bool)
    # --- arms: deltoid, biceps, the narrowing elbow, forearm, wrist ------------
    for sgn in (1, -1):
        mx = (lambda x: x) if sgn == 1 else mirror
        up, fore, palm = (15, 16, 17) if sgn == 1 else (24, 25, 26)
        dy = 0.0 if sgn == 1 else -1.0
        spine = [(mx(81), 66 + dy), (mx(70.5), 59.5 + dy), (mx(60), 53 + dy),
                 (mx(50.5), 48.2 + dy), (mx(41), 39.5 + dy), (mx(32), 31 + dy),
                 (mx(25.5), 25.5 + dy)]
        # upper side of the arm, then the lower (the armpit side)
        top = [9.4, 7.0, 5.2, 4.6, 4.9, 3.8, 3.4]
        bot = [10.4, 9.0, 6.6, 4.6, 4.7, 4.2, 3.6]
        arm = limb(spine, top, bot) if sgn == 1 else limb(spine, bot, top)
        body |= arm
        elbow = side((mx(53.0), 43.0 + dy), (mx(47.0), 54.0 + dy), (mx(30), 30))
        wrist = side((mx(20.5), 31.5 + dy), (mx(30.5), 20.5 + dy), (mx(10), 10))
        put(arm & ~elbow & ~wrist, up)
        put(arm & elbow & ~wrist, fore)
        # the palm: wider at the knuckles than at the wrist, a soft heel of
        # the thumb on the inner side
        x0, y0, x1, y1 = rect(palm)
        w_, h_ = x1 - x0, y1 - y0

        def P(u, v):
            return (x0 + (u if sgn == 1 else 1 - u) * w_, y0 + v * h_)
        hand = smooth([P(0.6, 0.2), P(0.22, 0.55), P(0.3, 0.78), P(0.59, 0.98), P(0.85, 0.82),
                       P(0.99, 0.57), P(0.9, 0.33)])
        fingers = ((19, 20, 21, 22, 23) if sgn == 1 else (28, 29, 30, 31, 32))
        bases = ('BL', 'BR', 'BR', 'BR', 'BR') if sgn == 1 else ('BR', 'BL', 'BL', 'BL', 'BL')
        # full, rounded fingers: thinner ones drown in their own outline
        radii = ((2.4, 2.0), (2.2, 1.8), (2.25, 1.85), (2.15, 1.75), (2.0, 1.6))
        owns = []
        for k, base, (rb, rt) in zip(fingers, bases, radii):
            own, stump = digit(k, base, rb, rt, reach=7.0 if k not in (19, 28) else 5.0)
            hand |= stump
            owns.append((k, own))
        hand &= in_rect(palm)
        body |= hand
        put(hand & (L < 0) | (hand & (L == fore) & in_rect(palm)), palm)
        for k, own in owns:
            body |= own
            put(own & (L != palm), k)

    # --- legs: full thigh, kneecap, calf, slim ankle ---------------------------
    for sgn in (1, -1):
        mx = (lambda x: x) if sgn == 1 else mirror
        thigh, shin, foot = (40, 41, 42) if sgn == 1 else (49, 50, 51)
        dy = 0.0 if sgn == 1 else -0.5
        spine = [(mx(87), 133 + dy), (mx(80), 146 + dy), (mx(71), 161 + dy),
                 (mx(63.5), 174 + dy), (mx(59), 181.5 + dy), (mx(51), 194 + dy),
                 (mx(43), 206 + dy), (mx(35), 218 + dy), (mx(28.2), 228 + dy)]
        outer = [11.5, 11.0, 9.6, 7.4, 6.9, 8.0, 6.6, 4.6, 4.0]
        inner = [10.5, 10.2, 8.4, 6.8, 6.3, 7.2, 5.8, 4.4, 4.0]
        leg = limb(spine, outer, inner) if sgn == 1 else limb(spine, inner, outer)
        body |= leg
        knee = side((mx(52.0), 172.5 + dy), (mx(67.5), 186.0 + dy), (mx(80), 150))
        ankle = side((mx(22.0), 224.0 + dy), (mx(33.5), 232.0 + dy), (mx(15), 245))
        put(leg & knee, thigh)
        put(leg & ~knee & ~ankle, shin)
        # the foot seen from above: instep widening to the ball, toes below
        x0, y0, x1, y1 = rect(foot)
        w_, h_ = x1 - x0, y1 - y0

        def P(u, v):
            return (x0 + (u if sgn == 1 else 1 - u) * w_, y0 + v * h_)
        # a slim foot running from the ankle down to the ball, the arch a
        # little hollow on the inner side, the toes along its front edge
        ft = smooth([P(0.69, 0.00), P(0.90, 0.06), P(0.99, 0.19), P(0.90, 0.38), P(0.70, 0.63),
                     P(0.53, 0.86), P(0.48, 0.98), P(0.25, 0.93), P(0.07, 0.78), P(0.00, 0.62),
                     P(0.12, 0.47), P(0.34, 0.28), P(0.54, 0.10)])
        toes = (44, 45, 46, 47, 48) if sgn == 1 else (53, 54, 55, 56, 57)
        # short round toes, each a pad rather than a strand
        tr = ((2.7, 2.6), (2.2, 2.1), (2.1, 2.0), (1.95, 1.85), (1.8, 1.7)) if sgn == 1 else \
             ((2.5, 2.4), (2.25, 2.15), (1.95, 1.85), (1.85, 1.75), (1.6, 1.5))
        owns = []
        for k, (rb, rt) in zip(toes, tr):
            own, stump = digit(k, 'TR' if sgn == 1 else 'TL', rb, rt, reach=4.0)
            ft |= stump
            owns.append((k, own))
        ft = (ft | (leg & ankle)) & in_rect(foot)
        body |= ft
        put(ft, foot)
        for k, own in owns:
            body |= own
            put(own, k)  # the toes lie over the front of the foot

    # --- torso -------------------------------------------------------------
    torso = smooth([(88, 59), (78, 58), (74.2, 64), (74.3, 71), (75.0, 81), (76.4, 90),
                    (78.2, 97), (79.1, 103), (79.2, 112), (79.1, 121), (78.4, 125.2),
                    (77.2, 128.5), (77.3, 131), (90, 138.2), (95, 141.2), (98.5, 141.6),
                    (102, 141.2), (106.5, 139.2), (117.8, 130.2), (117.7, 127.5), (116.9, 125.4),
                    (116.8, 120), (116.8, 112), (117.2, 104), (118.8, 97), (121.0, 90),
                    (122.6, 81), (122.8, 71), (122.8, 64), (119, 58), (109, 59)])
    body |= torso
    xb_r = 93.0 - (Y - 102.0) * (10.0 / 23.0)
    xb_l = 103.0 + (Y - 102.0) * (10.0 / 23.0)
    chest_r = torso & (Y < 102) & (X < 97.5)
    chest_l = torso & (Y < 103) & (X >= 97.5) & ~((Y >= 102) & (X < xb_l + 1))
    put(chest_r, 7)
    put(chest_l, 8)
    mid = torso & ~chest_r & ~chest_l & (Y < 125)
    put(mid & (X < xb_r), 12)
    put(mid & (X >= xb_l) & (Y >= 103), 13)
    put(mid & (X >= xb_r) & (X < xb_l), 11)
    put(mid & (X >= xb_l) & (Y < 103), 11)
    low = torso & (Y >= 125)
    put(low, 33)
    put(low & side((83.0, 124.5), (91.0, 138.6), (70, 140)), 34)
    put(low & side((113.5, 125.0), (106.0, 139.6), (130, 140)) & (Y >= 126), 35)

    # --- shoulders: the deltoid cap, cut from the body itself so the outline
    # runs on smoothly from the arm into the chest ------------------------------
    for k, mx, dy in ((9, lambda x: x, 0.0), (10, lambda x: mirror(x) - 2.0, 0.5)):
        cap = ellipse(mx(79.6), 65.0 + dy, 9.8, 10.6)
        groove = side((mx(86.0), 56.0 + dy), (mx(76.6), 75.5 + dy), (mx(70), 65))
        put(cap & groove & body & in_rect(k) & (L != 16) & (L != 25), k)

    # --- neck and head -------------------------------------------------------
    neck = smooth([(91, 50), (104, 50), (105.0, 57), (107.6, 64.8), (97.5, 66.2),
                   (87.4, 64.8), (90.0, 57)])
    put(neck, 6)
    # ears: a full rim at the top narrowing to the lobe, set close to the head
    put(smooth([(86.6, 38.0), (84.6, 38.4), (83.2, 40.2), (83.3, 42.8), (84.2, 45.4),
                (85.6, 46.9), (87.2, 46.2)]), 58)
    put(smooth([(108.2, 37.0), (110.6, 37.4), (111.9, 39.6), (111.8, 42.6), (110.8, 45.4),
                (109.2, 46.9), (107.6, 46.0)]), 59)
    # a shaven head: full cranium, cheekbones, a firm jaw and chin
    head = smooth([(97.5, 26.8), (103.5, 28.0), (107.4, 32.5), (108.3, 38.5), (107.8, 45.0),
                   (106.2, 50.5), (102.8, 55.2), (97.5, 57.6), (92.2, 55.2), (88.8, 50.5),
                   (87.2, 45.0), (86.7, 38.5), (87.6, 32.5), (91.5, 28.0)])
    put(head & (Y < 35), 0)
    put(head & (Y >= 35) & (Y < 46) & (X < 97), 1)
    put(head & (Y >= 35) & (Y < 46) & (X >= 97), 2)
    put(head & (Y >= 45) & (X < 97), 4)
    put(head & (Y >= 46), 4)
    nose = polygon([(96.6, 39.2), (98.4, 39.2), (99.9, 45.2), (99.4, 46.9), (94.1, 46.9),
                    (94.6, 45.2)])
    put(nose & head, 3)

    # --- the genitals over the lower belly and the thighs ----------------------
    put(ellipse(98.5, 145.2, 4.4, 3.9), 37)
    put(capsule((98.5, 142.0), (98.5, 150.5), 1.5), 36)
    return L


def reduce_labels(L4):
    """One label per pixel: the most common sub-pixel label, ground if less
    than half the pixel is figure."""
    blocks = L4.reshape(FIG_H, SS, FIG_W, SS).transpose(0, 2, 1, 3).reshape(FIG_H, FIG_W, SS * SS)
    out = np.full((FIG_H, FIG_W), -1, dtype=np.int16)
    fig = (blocks >= 0).sum(axis=2) * 2 >= SS * SS
    best = np.zeros((FIG_H, FIG_W), dtype=np.int32)
    for k in range(60):
        c = (blocks == k).sum(axis=2)
        better = fig & (c > best)
        out[better] = k
        best[better] = c[better]
    return out


def _in_rect(k, ys, xs):
    x0, y0, x1, y1 = rect(k)
    return (xs >= x0) & (xs < x1) & (ys >= y0) & (ys < y1)


def fit_to_rects(L):
    """Move every pixel whose label's rectangle does not hold it to a
    neighbouring part whose rectangle does; drop it when none does."""
    ys, xs = np.mgrid[0:FIG_H, 0:FIG_W]
    for _ in range(6):
        bad = np.zeros_like(L, dtype=bool)
        for k in range(60):
            sel = L == k
            bad |= sel & ~_in_rect(k, ys, xs)
        if not bad.any():
            break
        newL = L.copy()
        for (y, x) in zip(*np.nonzero(bad)):
            cand = {}
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    yy, xx = y + dy, x + dx
                    if 0 <= yy < FIG_H and 0 <= xx < FIG_W:
                        j = int(L[yy, xx])
                        if j >= 0 and not bad[yy, xx] and _in_rect(j, y, x):
                            cand[j] = cand.get(j, 0) + 1
            newL[y, x] = max(cand, key=cand.get) if cand else -1
        L = newL
    for k in range(60):
        L[(L == k) & ~_in_rect(k, ys, xs)] = -1
    return L


def _bbox(sel):
    ys, xs = np.nonzero(sel)
    if len(xs) == 0:
        return None
    return xs.min(), ys.min(), xs.max() + 1, ys.max() + 1


def reach_edges(L, rounds=4):
    """Let every front part touch all four edges of its rectangle: where it
    stops a pixel or two short, it takes over single pixels next to it, from
    a neighbour that does not need them to touch its own edges, or from the
    ground just outside the outline."""
    for _ in range(rounds):
        changed = False
        for k in FRONT_PARTS:
            sel = L == k
            bb = _bbox(sel)
            x0, y0, x1, y1 = rect(k)
            if bb is None:
                continue
            grown = dilate(sel, 1, diag=False)
            for edge in range(4):
                bb = _bbox(L == k)
                target = (x0, y0, x1, y1)[edge]
                if bb[edge] == target:
                    continue
                line = np.zeros_like(sel)
                if edge == 0:
                    line[y0:y1, bb[0] - 1] = True
                elif edge == 1:
                    line[bb[1] - 1, x0:x1] = True
                elif edge == 2:
                    line[y0:y1, bb[2]] = True
                else:
                    line[bb[3], x0:x1] = True
                cand = np.argwhere(line & grown & (L != k))
                for (y, x) in cand:
                    j = int(L[y, x])
                    if j >= 0:
                        before = _bbox(L == j)
                        L[y, x] = k
                        after = _bbox(L == j)
                        if after is None or tuple(after) != tuple(before):
                            L[y, x] = j
                            continue
                    else:
                        L[y, x] = k
                    changed = True
                    break
        if not changed:
            break
    return L


def dilate(m, n=1, diag=True):
    out = m.copy()
    for _ in range(n):
        o = out.copy()
        o[1:, :] |= out[:-1, :]
        o[:-1, :] |= out[1:, :]
        o[:, 1:] |= out[:, :-1]
        o[:, :-1] |= out[:, 1:]
        if diag:
            o[1:, 1:] |= out[:-1, :-1]
            o[1:, :-1] |= out[:-1, 1:]
            o[:-1, 1:] |= out[1:, :-1]
            o[:-1, :-1] |= out[1:, 1:]
        out = o
    return out


def erode(m, n=1, diag=False):
    return ~dilate(~m, n, diag)


# The front parts whose outer edge each back part shows: the back is seen
# round the figure's rim, the back of the head above the brow, the back of a
# hand round the palm, the sole round the top of the foot. Small parts that
# overlap a larger one's rectangle come first and take their pixels.
BACK_RIM_OF = (
    (38, (12, 33, 34, 40)),
    (39, (13, 33, 35, 49)),
    (5, (0, 1, 2)),
    (14, (7, 8, 9, 10, 11, 12, 13)),
    (18, (17,)),
    (27, (26,)),
    (43, (42,)),
    (52, (51,)),
)


def carve_back_rims(L):
    """The part map with the back parts in it: each takes the outermost pixels
    of the front parts it lies behind, inside its own rectangle. The front
    parts keep everything else, so a back part and a front part meet only on
    a line of pixels, never one over the other."""
    P = L.copy()
    ys, xs = np.mgrid[0:FIG_H, 0:FIG_W]
    edge = dilate(L < 0, 1, diag=False) & (L >= 0)
    for k, fronts in BACK_RIM_OF:
        P[edge & np.isin(P, fronts) & _in_rect(k, ys, xs)] = k
    return P


class Figure:
    def __init__(self):
        self.L4 = build_label_map()
        first = reduce_labels(self.L4)
        self.L = reach_edges(fit_to_rects(first.copy()))
        # where the fitting moved a pixel, the fine map follows it
        moved = np.repeat(np.repeat(self.L != first, SS, axis=0), SS, axis=1)
        up = np.repeat(np.repeat(self.L, SS, axis=0), SS, axis=1)
        self.L4[moved] = up[moved]
        # the drawing follows L (front parts only); the masks follow P
        self.P = carve_back_rims(self.L)
        self.sil = self.L >= 0
        # the outline drawing of the aftermath figure reaches one pixel out
        self.sil_x = dilate(self.sil, 1)
        self.masks = {}
        self.outline_masks = {}
        for k in range(60):
            self.masks[k] = self._mask(k, rect(k), self.sil)
            self.outline_masks[k] = self._outline_mask(k)

    def _mask(self, k, r, within):
        """Part k's pixels in rectangle r. Where two parts meet, one of them
        also takes the pixels of the other along the line where they meet (the
        lower-numbered of two front parts; the back part where a back part
        meets a front part), so a shared pixel is on the edge of both masks."""
        x0, y0, x1, y1 = r
        own = self.P == k
        front = np.isin(self.P, FRONT_PARTS)
        if k in BACK_PARTS:
            added = dilate(own, 1, diag=False) & front
        else:
            added = dilate(own, 1, diag=False) & front & (self.P > k)
        m = ((own | added) & within)[y0:y1, x0:x1]
        added = added[y0:y1, x0:x1]
        # a taken pixel in a corner would lie inside this mask: restoring this
        # part would then wipe the other's colour off the middle of it
        q = np.pad(m, 1)
        inner = q[1:-1, 1:-1] & q[:-2, 1:-1] & q[2:, 1:-1] & q[1:-1, :-2] & q[1:-1, 2:]
        return (m & ~(added & inner)).copy()

    def _outline_mask(self, k):
        """The aftermath copies a written part through its outline mask: a
        front part with its whole drawn area, the rim included, a back part
        with its rim; both reach the ink one pixel beyond the outline."""
        x0, y0, x1, y1 = outline_rect(k)
        if k in BACK_PARTS:
            m = self.P == k
        else:
            own = self.L == k
            m = own | (dilate(own, 1, diag=False) & (self.L > k))
        m = dilate(m, 1, diag=False) & self.sil_x
        return m[y0:y1, x0:x1].copy()

    def report(self):
        lines = []
        for k in FRONT_PARTS:
            ys, xs = np.nonzero(self.L == k)
            x0, y0, x1, y1 = rect(k)
            if len(xs) == 0:
                lines.append('%2d %-22s EMPTY' % (k, PARTS[k][1]))
                continue
            m = self.masks[k]
            mys, mxs = np.nonzero(m)
            bb = (mxs.min() + x0, mys.min() + y0, mxs.max() + 1 + x0, mys.max() + 1 + y0)
            miss = [a - b for a, b in zip(bb, (x0, y0, x1, y1))]
            flag = '' if miss == [0, 0, 0, 0] else '  <-- %s' % miss
            lines.append('%2d %-22s rect %s mask bbox %s%s' % (k, PARTS[k][1], (x0, y0, x1, y1), bb, flag))
        return '\n'.join(lines)


if __name__ == '__main__':
    f = Figure()
    print(f.report())
    print('silhouette pixels', f.sil.sum())
