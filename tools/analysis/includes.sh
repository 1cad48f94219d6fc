#!/usr/bin/env bash
# Which way the program's folders include each other. Prints, per folder, the
# folders its sources include ("folder/..." includes), and fails when a folder
# includes one of a layer above its own, or another folder of its own layer.
#
#   tools/analysis/includes.sh [source-root]
#
# The layers, top first; calls run only downwards:
#   main                          the program entries, one per system
#   shell                         the main window and the scene controller
#   story round ranking menus     the scenes' subsystems
#   pictures sound dictionary     what the scenes draw, play and install
#   game                          the game's state and what every subsystem shares
#   content                       the constant tables
#   platform                      our layer over the system (every subfolder)
#   ezsound                       the sound kit
# Tests and tools may include any folder and are not listed.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
exec /usr/bin/python3 - "$root" <<'PY'
import os, re, sys

root = sys.argv[1]
layers = [
    ["main"],
    ["shell"],
    ["story", "round", "ranking", "menus"],
    ["pictures", "sound", "dictionary"],
    ["game"],
    ["content"],
    ["platform"],
    ["ezsound"],
]
level = {folder: i for i, row in enumerate(layers) for folder in row}
# Known exceptions, file by file, each with why it stands; none at present.
exceptions = {}

include = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')
uses = {folder: set() for folder in level}
faults = []
for folder in level:
    base = os.path.join(root, folder)
    for dirpath, _, files in os.walk(base):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".inc", ".c")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = include.match(line)
                    if not m or m.group(1) not in level:
                        continue
                    target = m.group(1)
                    uses[folder].add(target)
                    if target == folder:
                        continue
                    if level[target] > level[folder]:
                        continue
                    if (rel, target) in exceptions:
                        continue
                    where = "above it" if level[target] < level[folder] else "beside it"
                    faults.append(f"{rel}:{number}: {folder}/ includes {target}/, {where}")

for folder in level:
    others = sorted(uses[folder] - {folder}, key=lambda t: (level[t], t))
    print(f"{folder + '/':12} {' '.join(t + '/' for t in others) or '-'}")
for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    print(f"includes: {len(faults)} include(s) against the layers", file=sys.stderr)
    sys.exit(1)
PY
