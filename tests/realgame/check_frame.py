#!/usr/bin/env python3
"""Compares a screenshot of the game's window with the frame the headless
backend draws for the same moment, and checks the colour of body parts.

check_frame.py SHOT.ppm REF.ppm RESOURCES [--only L,T,R,B] [--skip L,T,R,B]... [--part NAME:KIND]...
--only compares that rectangle alone. KIND is written (pale yellow), wrong
(light grey) or current (red)."""
import argparse
import sys

CLIENT_W, CLIENT_H = 474, 375
FIGURE_X, FIGURE_Y = 150, 60


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b'P6' or int(fields[3]) != 255:
        sys.exit(f'{path}: not an 8-bit binary PPM')
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos:pos + 3 * w * h]


class Frame:
    def __init__(self, path):
        self.w, self.h, self.px = read_ppm(path)
        # The window is the client area scaled by a whole factor.
        self.scale = max(1, self.w // CLIENT_W)
        if self.w < CLIENT_W * self.scale or self.h < CLIENT_H * self.scale:
            sys.exit(f'{path}: {self.w}x{self.h} is smaller than the client area')

    def at(self, x, y):
        s = self.scale
        i = 3 * ((y * s) * self.w + x * s)
        return tuple(self.px[i:i + 3])


def read_mask(path):
    """Part pixels (black) of a 1-bit mask bitmap as (i, j) pairs."""
    with open(path, 'rb') as f:
        b = f.read()
    le = lambda o, n: int.from_bytes(b[o:o + n], 'little', signed=True)
    offset, header, w, h, bpp = le(10, 4), le(14, 4), le(18, 4), le(22, 4), le(28, 2)
    if bpp != 1:
        sys.exit(f'{path}: not a 1-bit mask')
    palette = [tuple(b[14 + header + 4 * k:14 + header + 4 * k + 3]) for k in range(2)]
    stride = ((w + 31) // 32) * 4
    rows = abs(h)
    out = []
    for j in range(rows):
        row = rows - 1 - j if h > 0 else j
        for i in range(w):
            bit = (b[offset + row * stride + i // 8] >> (7 - i % 8)) & 1
            if palette[bit] != (255, 255, 255):
                out.append((i, j))
    return out


# Positions of the parts the test looks at.
PARTS = {'HITAI': (87, 27), 'MIGIME': (87, 35), 'HIDARIME': (97, 34)}


def kind_of(c):
    r, g, b = c
    if r > 200 and g > 200 and b < 200 and r - b > 40:
        return 'written'
    if abs(r - g) < 12 and abs(g - b) < 12 and 150 <= r <= 235:
        return 'wrong'
    if r > 150 and g < 150 and b < 150 and r - g > 50:
        return 'current'
    return 'other'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('shot')
    ap.add_argument('ref')
    ap.add_argument('resources')
    ap.add_argument('--only')
    ap.add_argument('--skip', action='append', default=[])
    ap.add_argument('--part', action='append', default=[])
    a = ap.parse_args()
    shot, ref = Frame(a.shot), Frame(a.ref)
    skips = [tuple(int(v) for v in s.split(',')) for s in a.skip]
    left, top, right, bottom = (tuple(int(v) for v in a.only.split(',')) if a.only
                                else (0, 0, CLIENT_W, CLIENT_H))
    bad = []
    for y in range(top, bottom):
        for x in range(left, right):
            if any(l <= x < r and t <= y < bt for l, t, r, bt in skips):
                continue
            s, f = shot.at(x, y), ref.at(x, y)
            if max(abs(p - q) for p, q in zip(s, f)) > 2:
                bad.append((x, y, s, f))
    if bad:
        print(f'{len(bad)} pixels differ from the headless frame, first: {bad[:5]}')
        return 1
    print(f'the window shows the headless frame (scale {shot.scale})')
    for spec in a.part:
        name, want = spec.split(':')
        ox, oy = PARTS[name]
        pixels = read_mask(f'{a.resources}/{name}.bmp')
        kinds = [kind_of(shot.at(FIGURE_X + ox + i, FIGURE_Y + oy + j)) for i, j in pixels]
        share = kinds.count(want) / len(kinds)
        print(f'{name}: {share:.0%} of {len(kinds)} pixels look {want}')
        if share < 0.6:
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
