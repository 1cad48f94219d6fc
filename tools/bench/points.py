#!/usr/bin/python3
"""Picks the pixels by which frame_probe knows that a frame is on screen.

  points.py AFTER.ppm BEFORE.ppm|black SCALE

Prints up to 12 points "x,y,rrggbb;..." (window pixels, at the window's whole
scaling factor) where the frame AFTER differs from BEFORE (or from black, the
window before its first frame), spread over the frame from top to bottom.
The clock and the input line are left out: the clock ticks and the caret
blinks, so neither is the same in the real window as in the drawn frame.
"""
import sys

SKIP = [(50, 10, 100, 40), (0, 345, 474, 375)]  # left, top, right, bottom


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    assert fields[0] == b'P6' and fields[3] == b'255'
    w, h = int(fields[1]), int(fields[2])
    return w, h, fields[4][-w * h * 3:]


def main():
    w, h, after = read_ppm(sys.argv[1])
    before = bytes(w * h * 3) if sys.argv[2] == 'black' else read_ppm(sys.argv[2])[2]
    scale = int(sys.argv[3])
    changed = []
    for y in range(h):
        for x in range(w):
            if any(l <= x < r and t <= y < b for l, t, r, b in SKIP):
                continue
            i = (y * w + x) * 3
            if after[i:i + 3] != before[i:i + 3]:
                changed.append((x, y, after[i:i + 3].hex()))
    if not changed:
        sys.exit('points.py: the frames do not differ')
    step = max(1, len(changed) // 12)
    print(';'.join(f'{x * scale + scale // 2},{y * scale + scale // 2},{c}'
                   for x, y, c in changed[::step][:12]))


main()
