#!/usr/bin/env python3
"""Does the game's input line show the text of a reference frame?

box_shows.py SHOT.ppm REF.ppm [--whole]
REF is the headless frame with the text committed in the AnswerBox. The
glyph rows of the line are compared as ink or paper, from the line's start to
the reference text's end (or, with --whole, across the whole line, so that
nothing may follow); the underlines below and a caret may differ. Prints the
client x where the reference text ends."""
import os
import sys

# The PPM reader of the real-window game test; run_ime.sh copies both files
# into one folder.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../realgame'))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_frame  # noqa: E402

CLIENT_W = 474
ROWS = range(351, 369)  # the 18-pixel cells of the AnswerBox's text


def read_ppm(path):
    w, _, px = check_frame.read_ppm(path)
    scale = max(1, w // CLIENT_W)

    def ink(x, y):
        i = 3 * ((y * scale) * w + x * scale)
        return sum(px[i:i + 3]) < 3 * 128
    return ink


def main():
    shot, ref = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
    whole = '--whole' in sys.argv[3:]
    # The reference's caret is the rightmost ink: the text ends there.
    end = max((x for x in range(2, 472) for y in ROWS if ref(x, y)), default=3)
    upto = 472 if whole else end
    bad = sum(1 for x in range(2, upto) for y in ROWS
              if shot(x, y) != ref(x, y) and x != end)
    print(end)
    # A caret of the game's own (18 pixels) may stand anywhere in the text.
    return 0 if bad <= 20 else 1


if __name__ == '__main__':
    sys.exit(main())
