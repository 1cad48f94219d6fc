#!/usr/bin/python3
"""ranking.dat as text for the real-window drivers, and back.

ranking_text.py FILE          prints the file's text (nothing if it is missing)
ranking_text.py --write FILE TEXT
                              writes TEXT as the game writes it

The game stores CP932 with every byte raised by 0x5A."""
import os
import sys

SCRAMBLE = 0x5A


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--write":
        with open(sys.argv[2], "wb") as f:
            f.write(bytes((b + SCRAMBLE) & 0xFF for b in sys.argv[3].encode("cp932")))
        return 0
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not os.path.isfile(sys.argv[1]):
        return 0
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    print(bytes((b - SCRAMBLE) & 0xFF for b in data).decode("cp932"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
