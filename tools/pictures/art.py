"""Shared brushes and materials: washi paper, ink washes, brush strokes, gold
leaf. Everything is seeded, so every run draws the same pictures."""
import math

import cairo
import numpy as np
from PIL import Image, ImageFilter

INK = np.array([28, 26, 34], dtype=np.float64)        # sumi ink, a touch of blue
VERMILION = np.array([206, 62, 38], dtype=np.float64)
GOLD = np.array([212, 170, 84], dtype=np.float64)
GOLD_DARK = np.array([150, 108, 42], dtype=np.float64)
INDIGO = np.array([22, 28, 58], dtype=np.float64)
WASHI = np.array([244, 236, 219], dtype=np.float64)


def fbm(h, w, seed, scale=64.0, octaves=4, persistence=0.5):
    """Smooth value noise in 0..1, (h, w)."""
    rng = np.random.RandomState(seed)
    out = np.zeros((h, w))
    amp, total = 1.0, 0.0
    s = scale
    for _ in range(octaves):
        gh, gw = max(2, int(h / s) + 2), max(2, int(w / s) + 2)
        g = (rng.rand(gh, gw) * 255).astype(np.uint8)
        im = Image.fromarray(g, 'L').resize((int(gw * s), int(gh * s)), Image.BICUBIC)
        a = np.asarray(im, dtype=np.float64)[:h, :w] / 255.0
        out += amp * a
        total += amp
        amp *= persistence
        s /= 2.0
    return out / total


def blur(a, radius):
    """Separable Gaussian blur of a float array."""
    a = np.asarray(a, dtype=np.float64)
    if radius <= 0:
        return a.copy()
    r = max(1, int(math.ceil(radius * 3)))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / radius) ** 2)
    k /= k.sum()
    out = a
    for axis in (0, 1):
        pad = [(0, 0)] * a.ndim
        pad[axis] = (r, r)
        p = np.pad(out, pad, mode='edge')
        acc = np.zeros_like(out)
        n = out.shape[axis]
        for i, kv in enumerate(k):
            sl = [slice(None)] * a.ndim
            sl[axis] = slice(i, i + n)
            acc += kv * p[tuple(sl)]
        out = acc
    return out


def paper(h, w, seed, base=WASHI, grain=6.0, fibres=True):
    """Washi: soft clouding, fine grain and long pale fibres."""
    rng = np.random.RandomState(seed)
    cloud = fbm(h, w, seed, 80, 4) - 0.5
    fine = rng.rand(h, w) - 0.5
    img = np.empty((h, w, 3))
    for c in range(3):
        img[:, :, c] = base[c] + cloud * grain * 2 + fine * grain * 0.5
    if fibres:
        layer = np.zeros((h, w))
        surf, cr = cairo_layer(w, h)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        for _ in range(int(w * h / 900)):
            x, y = rng.rand() * w, rng.rand() * h
            a = rng.rand() * math.pi * 2
            ln = 6 + rng.rand() * 26
            cr.set_source_rgba(1, 1, 1, 0.25 + 0.35 * rng.rand())
            cr.set_line_width(0.4 + rng.rand() * 0.6)
            cr.move_to(x, y)
            cr.curve_to(x + math.cos(a) * ln * 0.3 + rng.randn() * 3, y + math.sin(a) * ln * 0.3 + rng.randn() * 3,
                        x + math.cos(a) * ln * 0.7 + rng.randn() * 3, y + math.sin(a) * ln * 0.7 + rng.randn() * 3,
                        x + math.cos(a) * ln, y + math.sin(a) * ln)
            cr.stroke()
        layer = alpha_of(surf)
        img += (layer * 6.0)[:, :, None]
    return np.clip(img, 0, 255)


def cairo_layer(w, h):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(surf)
    return surf, cr


def alpha_of(surf):
    surf.flush()
    w, h = surf.get_width(), surf.get_height()
    a = np.frombuffer(surf.get_data(), dtype=np.uint8).reshape(h, surf.get_stride() // 4, 4)[:, :w, 3]
    return a.astype(np.float64) / 255.0


def rgba_of(surf):
    """Un-premultiplied RGB (0..255) and alpha (0..1) of a cairo surface."""
    surf.flush()
    w, h = surf.get_width(), surf.get_height()
    d = np.frombuffer(surf.get_data(), dtype=np.uint8).reshape(h, surf.get_stride() // 4, 4)[:, :w]
    a = d[:, :, 3].astype(np.float64) / 255.0
    rgb = d[:, :, [2, 1, 0]].astype(np.float64)
    with np.errstate(invalid='ignore', divide='ignore'):
        rgb = np.where(a[:, :, None] > 0, rgb / np.maximum(a[:, :, None], 1e-9), 0)
    return np.clip(rgb, 0, 255), a


def over(img, colour, alpha):
    """Lay a colour (3-vector or image) over img with coverage alpha."""
    a = np.clip(alpha, 0, 1)[:, :, None]
    col = np.asarray(colour, dtype=np.float64)
    return img * (1 - a) + col * a


def over_surf(img, surf, opacity=1.0):
    rgb, a = rgba_of(surf)
    return over(img, rgb, a * opacity)


def mask_from(w, h, draw, antialias=True):
    """Coverage 0..1 of whatever `draw(cr)` fills or strokes."""
    surf, cr = cairo_layer(w, h)
    if not antialias:
        cr.set_antialias(cairo.ANTIALIAS_NONE)
    cr.set_source_rgba(0, 0, 0, 1)
    draw(cr)
    return alpha_of(surf)


def catmull(cr, pts, closed=False, move=True):
    n = len(pts)
    if move:
        cr.move_to(*pts[0])
    rng_ = range(n) if closed else range(n - 1)
    for i in rng_:
        p0 = pts[i - 1] if (i > 0 or closed) else pts[0]
        p1, p2 = pts[i], pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (i + 2 < n or closed) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        cr.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if closed:
        cr.close_path()


def _spline(pts, n):
    """Points along a Catmull-Rom curve through pts."""
    pts = np.asarray(pts, dtype=np.float64)
    out = []
    m = len(pts)
    for i in range(m - 1):
        p0 = pts[max(i - 1, 0)]
        p1, p2 = pts[i], pts[i + 1]
        p3 = pts[min(i + 2, m - 1)]
        for t in np.linspace(0, 1, n, endpoint=False):
            t2, t3 = t * t, t * t * t
            out.append(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2
                              + (-p0 + 3 * p1 - 3 * p2 + p3) * t3))
    out.append(pts[-1])
    return np.array(out)


def brush_stroke(cr, pts, width, rgba=(0, 0, 0, 1), taper=(0.25, 0.35), seed=0, dry=0.0,
                 pressure=None):
    """A sumi brush stroke along a curve: swelling and tapering width, a
    slightly ragged edge, and optional dry-brush streaks."""
    rng = np.random.RandomState(seed)
    p = _spline(pts, 24)
    seg = np.diff(p, axis=0)
    dist = np.concatenate([[0], np.cumsum(np.hypot(seg[:, 0], seg[:, 1]))])
    total = max(dist[-1], 1e-6)
    t = dist / total
    wprof = np.ones_like(t)
    a, b = taper
    if a > 0:
        wprof = np.minimum(wprof, np.clip(t / a, 0, 1) ** 0.6 * 0.85 + 0.15)
    if b > 0:
        wprof = np.minimum(wprof, np.clip((1 - t) / b, 0, 1) ** 0.8)
    if pressure is not None:
        wprof *= np.interp(t, np.linspace(0, 1, len(pressure)), pressure)
    wob = 1 + 0.08 * np.sin(t * 17 + rng.rand() * 6) + 0.05 * np.sin(t * 41 + rng.rand() * 6)
    half = np.maximum(width * wprof * wob / 2, 0.15)
    d = np.gradient(p, axis=0)
    nrm = np.stack([-d[:, 1], d[:, 0]], axis=1)
    nrm /= np.maximum(np.hypot(nrm[:, 0], nrm[:, 1])[:, None], 1e-9)
    left = p + nrm * half[:, None]
    right = p - nrm * half[:, None]
    cr.set_source_rgba(*rgba)
    if dry <= 0:
        cr.move_to(*left[0])
        for q in left[1:]:
            cr.line_to(*q)
        for q in right[::-1]:
            cr.line_to(*q)
        cr.close_path()
        cr.fill()
        return
    # dry brush: many bristles, some of which run out of ink
    nb = max(4, int(width * 1.6))
    for j in range(nb):
        off = (j + 0.5) / nb * 2 - 1
        stop = 1.0 - dry * rng.rand() * (0.3 + 0.7 * abs(off))
        start = rng.rand() * 0.05
        sel = (t >= start) & (t <= stop)
        if sel.sum() < 2:
            continue
        q = p[sel] + nrm[sel] * (half[sel] * off)[:, None]
        cr.set_line_width(max(width / nb * 1.5, 0.3) * (0.7 + 0.6 * rng.rand()))
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.move_to(*q[0])
        for z in q[1:]:
            cr.line_to(*z)
        cr.stroke()


def gold_leaf(h, w, seed, density=0.02, size=(2, 7), region=None):
    """Coverage of scattered gold-leaf flakes (torn little squares)."""
    rng = np.random.RandomState(seed)
    surf, cr = cairo_layer(w, h)
    n = int(w * h * density / 25)
    for _ in range(n):
        x, y = rng.rand() * w, rng.rand() * h
        if region is not None and rng.rand() > region(x, y):
            continue
        s = size[0] + rng.rand() * (size[1] - size[0])
        cr.save()
        cr.translate(x, y)
        cr.rotate(rng.rand() * math.pi)
        cr.move_to(-s / 2 + rng.randn() * s * 0.1, -s / 2)
        for px, py in ((s / 2, -s / 2), (s / 2, s / 2), (-s / 2, s / 2)):
            cr.line_to(px + rng.randn() * s * 0.12, py + rng.randn() * s * 0.12)
        cr.close_path()
        cr.set_source_rgba(0, 0, 0, 0.55 + 0.45 * rng.rand())
        cr.fill()
        cr.restore()
    return alpha_of(surf)


def gold_texture(h, w, seed):
    """A gold colour field with the crinkle of beaten leaf."""
    n = fbm(h, w, seed, 6, 3)
    n2 = fbm(h, w, seed + 1, 30, 2)
    t = np.clip(0.35 + 0.9 * (n - 0.5) + 0.5 * (n2 - 0.5), 0, 1)[:, :, None]
    return GOLD_DARK * (1 - t) + np.array([240, 204, 120]) * t


def to_u8(img):
    return np.clip(np.round(img), 0, 255).astype(np.uint8)


def text_mask(w, h, text, font, size, x, y, weight_bold=False, slant=False, anchor='lt'):
    """Coverage of a line of text set in a system font."""
    def d(cr):
        cr.select_font_face(font, cairo.FONT_SLANT_ITALIC if slant else cairo.FONT_SLANT_NORMAL,
                            cairo.FONT_WEIGHT_BOLD if weight_bold else cairo.FONT_WEIGHT_NORMAL)
        cr.set_font_size(size)
        xb, yb, tw, th, xa, ya = cr.text_extents(text)
        px, py = x, y
        if 'c' in anchor:
            px = x - tw / 2 - xb
            py = y - th / 2 - yb
        elif anchor == 'lt':
            px, py = x - xb, y - yb
        cr.move_to(px, py)
        cr.text_path(text)
        cr.fill()
    return mask_from(w, h, d)


def roughen(cov, seed, amount=0.35, scale=3.0):
    """Ink-on-paper edge: push a coverage mask's edge in and out with noise
    and let the paper's tooth break it up a little."""
    h, w = cov.shape
    n = fbm(h, w, seed, scale, 2) - 0.5
    c = blur(cov, 0.8)
    return np.clip((c - 0.5 + n * amount) * 3.0 + 0.5, 0, 1)


def vignette(h, w, strength=0.5, power=2.0):
    ys, xs = np.mgrid[0:h, 0:w]
    d = np.hypot((xs - w / 2) / (w / 2), (ys - h / 2) / (h / 2)) / math.sqrt(2)
    return 1 - strength * d ** power
