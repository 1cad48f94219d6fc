#!/usr/bin/env bash
# What differs by system lives in that system's folder, picked by the build;
# a shared file tests no system in the preprocessor. Fails on an #if, #ifdef,
# #ifndef or #elif that names a system's macro in a file of the program's
# folders outside the system folders below.
#
#   tools/analysis/system_ifs.sh [source-root]
#
# Tests and tools run on several systems from one source and are not checked.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
exec /usr/bin/python3 - "$root" <<'PY'
import os, re, sys

root = sys.argv[1]
folders = ["main", "shell", "story", "round", "ranking", "menus", "pictures", "sound",
           "dictionary", "game", "content", "platform", "ezsound"]
# The folders of one system each, compiled only for it.
system_folders = ["platform/posix", "platform/win32", "platform/web", "ezsound/win32",
                  "ezsound/web"]
# Files excused from the check, each with why it stands.
exceptions = set()

directive = re.compile(r'^\s*#\s*(if|ifdef|ifndef|elif)\b(.*)')
system = re.compile(r'\b(_WIN32|_WIN64|__linux__|__EMSCRIPTEN__|__APPLE__|__unix__)\b')
faults = []
for folder in folders:
    for dirpath, dirs, files in os.walk(os.path.join(root, folder)):
        dirs.sort()
        rel_dir = os.path.relpath(dirpath, root)
        if any(rel_dir == s or rel_dir.startswith(s + "/") for s in system_folders):
            continue
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".inc", ".c")):
                continue
            rel = os.path.join(rel_dir, name)
            if rel in exceptions:
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = directive.match(line)
                    if m and system.search(m.group(2)):
                        faults.append(f"{rel}:{number}: a system tested in a shared file: "
                                      f"{line.strip()}")
for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    print(f"system ifs: {len(faults)} outside the system folders", file=sys.stderr)
    sys.exit(1)
print("system ifs: none in the shared files")
PY
