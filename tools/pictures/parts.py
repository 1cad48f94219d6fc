"""The 60 body parts: mask names and the rectangles they occupy on the figure.

Each row: (index, name, w, h, x, y, outline w, outline h, outline x, outline y).
The outline masks carry the same name with "L_" in front. The rows are read
from the game's own table (content/body_part_table.cpp), so the pictures are
drawn to the rectangles the game places them at.
"""
import os
import re

TABLE_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content',
                            'body_part_table.cpp')


def _read_table():
    """The rows of the game's own part table, in writing order. Comments are
    dropped first, so the table may be laid out any way the C++ allows."""
    with open(TABLE_SOURCE, encoding='utf-8') as f:
        text = f.read()
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    body = text[text.index('kPartsSource'):] if 'kPartsSource' in text else text
    num = r'\s*(-?\d+)\s*'
    row = re.compile(r'\{\s*"[^"]*"\s*,\s*"([A-Z_]+)"\s*,\s*\{' + num + ',' + num + r'\}\s*,'
                     + num + ',' + num + ',' + num + r',\s*\{' + num + ',' + num + r'\}\s*,'
                     + num + ',' + num + ',' + num + r'\}')
    rows, hidden = [], []
    for i, m in enumerate(row.finditer(body)):
        name = m.group(1)
        w, h, x, y, _present, ow, oh, ox, oy, _outline_present = map(int, m.groups()[1:])
        rows.append((i, name, w, h, x, y, ow, oh, ox, oy))
        if _outline_present != 1:
            hidden.append(i)
    if len(rows) != 60:
        raise SystemExit('%s: found %d part rows, expected 60' % (TABLE_SOURCE, len(rows)))
    return rows, tuple(hidden)


# Parts on the back or the underside (the aftermath figure does not show them
# from the front): they lie behind front parts.
PARTS, BACK_PARTS = _read_table()
FRONT_PARTS = tuple(p[0] for p in PARTS if p[0] not in BACK_PARTS)

FIG_W, FIG_H = 200, 261


def rect(k):
    """(x0, y0, x1, y1) of part k's mask, right and bottom exclusive."""
    p = PARTS[k]
    return p[4], p[5], p[4] + p[2], p[5] + p[3]


def outline_rect(k):
    p = PARTS[k]
    return p[8], p[9], p[8] + p[6], p[9] + p[7]
