#!/usr/bin/python3
"""Binds every non-ASCII character of the given texts to a key of its own in
the X server's keymap, before the program under test starts.

xdotool types a character that no key carries by binding it to a spare key,
pressing that key and taking the binding back at once. A program slowed down
by load may look the key up after the binding is gone, and the character is
lost or comes out wrong: a whole game typed that way now and then loses a
line. With the characters on keys of their own, nothing is rebound while they
are typed, and xdotool only presses keys. (Wine hands out only a few dozen
key codes of its own to keys it does not know, so its driver binds one text
at a time.)

The keys taken are the high ones (keycode 120 and above: media and launcher
keys no test presses; not the Japanese keyboard's yen key, not a modifier),
in the private test server only.

Usage: x_bind_chars.py FILE...   (DISPLAY set; '-' reads standard input)
"""
import os
import re
import subprocess
import sys

FIRST_KEYCODE = 120
KEPT_KEYCODES = {132}  # the yen key of a Japanese keyboard


def wanted_chars(paths):
    seen = []
    for path in paths:
        text = sys.stdin.read() if path == "-" else open(path, encoding="utf-8").read()
        for ch in text:
            if ord(ch) > 0x7E and ch not in seen:
                seen.append(ch)
    return seen


def main():
    chars = wanted_chars(sys.argv[1:])
    keymap = subprocess.run(["xkbcomp", "-xkb", "-w", "0", os.environ["DISPLAY"], "-"],
                            check=True, capture_output=True, text=True).stdout
    names = {}  # keycode -> key name, from the keycodes section
    for name, code in re.findall(r"^\s*<([A-Za-z0-9+\-]+)>\s*=\s*(\d+)\s*;", keymap, re.M):
        names.setdefault(int(code), name)
    modifiers = set()
    for keys in re.findall(r"modifier_map\s+\w+\s*\{([^}]*)\}", keymap):
        modifiers.update(re.findall(r"<([^>]+)>", keys))
    free = [names[c] for c in sorted(names)
            if c >= FIRST_KEYCODE and c not in KEPT_KEYCODES and names[c] not in modifiers]
    if len(chars) > len(free):
        sys.exit(f"x_bind_chars: {len(chars)} characters, only {len(free)} keys to bind them to")

    symbols = re.search(r"xkb_symbols\b[^{]*\{", keymap)
    if symbols is None:
        sys.exit("x_bind_chars: the keymap has no symbols section")
    head, body = keymap[:symbols.end()], keymap[symbols.end():]
    for ch, name in zip(chars, free):
        keysym = f"U{ord(ch):04X}"
        entry = f"    key <{name}> {{ [ {keysym}, {keysym} ] }};"
        pattern = re.compile(r"^\s*key <" + re.escape(name) + r">\s*\{.*?\};", re.M | re.S)
        body, n = pattern.subn(lambda _m: entry, body, count=1)
        if n == 0:
            body = entry + "\n" + body
    subprocess.run(["xkbcomp", "-w", "0", "-", os.environ["DISPLAY"]],
                   input=head + "\n" + body, check=True, text=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
