#!/usr/bin/env bash
# Every program-wide variable of the game is in game/state.h, defined in
# game/state.cpp. Fails on a namespace-scope variable (file statics and
# anonymous namespaces included) that can be written, in any other file of
# the program's folders; prints each as file:line: name. Constants
# (constexpr, const objects, references to const, const pointers) pass, and
# so do extern declarations (the definition is what is checked).
#
#   tools/analysis/globals.sh [source-root]
#
# Tests and tools keep their own fixtures and are not checked.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
exec /usr/bin/python3 - "$root" <<'PY'
import os, re, sys

root = sys.argv[1]
folders = ["main", "shell", "story", "round", "ranking", "menus", "pictures", "sound",
           "dictionary", "game", "content", "platform", "ezsound"]
# Where variables may be, each with why.
allowed = {
    "game/state.cpp": "the game's state, declared in game/state.h",
}
# The platform layer and the sound kit below the game keep their own, each
# behind its functions: the file and the names it may hold.
exceptions = {
    # The tests' hook into a file write (null in the game), one per system.
    "platform/posix/files.cpp": {"FileWriteTestHook"},
    "platform/win32/files_win32.cpp": {"FileWriteTestHook"},
    "platform/web/files_web.cpp": {"FileWriteTestHook"},
    # The handle the linked-in kit is known by: only its address is used.
    "platform/web/library_web.cpp": {"kitHandle"},
    # Whether the pictures fetched behind the title are in: once they are,
    # no draw waits for them again.
    "platform/web/web_rest.cpp": {"gLateHere"},
    # The last tick read, to carry the 32-bit count over its wrap; any thread.
    "platform/win32/os_tick_count.cpp": {"lastTick"},
    # The sound kit and the test recorder are libraries of their own behind
    # a C interface: one state each and the locks that guard it.
    "ezsound/kit.cpp": {"kit", "apiMutex", "mixMutex"},
    "ezsound/win32/kit_dsound.cpp": {"kit", "lock"},
    "ezsound/recorder/recorder.cpp": {"model", "mutex"},
}

def strip(text):
    # Comments, string and character literals out; line breaks kept.
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isdigit()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)

skip_start = re.compile(r"^(using|typedef|template|namespace|struct|class|union|enum|friend|"
                        r"static_assert|extern|inline\s+namespace)\b")
function_end = re.compile(r"\)\s*(const|noexcept|override|final|\s)*(->.*)?$")

def constant(decl):
    # decl: the declaration up to its first '=', '{' or ';'.
    pointer = re.search(r"\(\s*\*\s*(const\s+)?[A-Za-z_]\w*\s*\)\s*\(", decl)
    if pointer:  # a pointer to a function
        return bool(pointer.group(1))
    if re.search(r"\bconstexpr\b|\bconstinit\b.*\bconst\b", decl):
        return True
    m = re.search(r"(\(\s*&\s*)?\b([A-Za-z_]\w*)\s*\)?\s*(\[[^\]]*\]\s*)*$", decl)
    if not m:
        return True  # not a declarator we read: left alone
    kind = decl[: m.start()]
    if "&" in kind or m.group(1):
        return bool(re.search(r"\bconst\b", kind))
    if "*" in kind:
        return bool(re.search(r"\bconst\b[^*]*$", kind.rsplit("*", 1)[1] + " ")) or \
            bool(re.search(r"\*\s*const\b", kind + m.group(2)))
    return bool(re.search(r"\bconst\b", kind))

def variables(text):
    # (line, statement) of each declaration at namespace scope.
    text = "\n".join("" if l.lstrip().startswith("#") else l for l in strip(text).split("\n"))
    stack, stmt, start, line = [], "", 1, 1
    found = []
    for c in text:
        if c == "\n":
            line += 1
        if "other" in stack:
            # inside a function or a type: only its braces matter
            if c == "{":
                stack.append("other")
            elif c == "}":
                stack.pop()
                if "other" not in stack and not stack[-1:] == ["init"]:
                    stmt = ""
            continue
        if c == "{":
            s = stmt.strip()
            if stack and stack[-1] == "init":
                stack.append("init")
            elif re.match(r'^(inline\s+)?namespace\b|^extern\s+""$', s):
                stack.append("ns")
                stmt = ""
                continue
            elif re.match(r"[^(]*(?<![=!<>])=(?!=)", s) or not (
                    skip_start.match(s) or "(" in s or function_end.search(s) or not s):
                stack.append("init")
            else:
                stack.append("other")
                continue
        elif c == "}":
            top = stack.pop() if stack else "ns"
            if top == "ns":
                stmt = ""
                continue
        elif c == ";" and not stack[-1:] == ["init"]:
            s = " ".join(stmt.split())
            if s and not skip_start.match(s):
                head = re.split(r"(?<![=!<>])=(?!=)|\{", s, maxsplit=1)[0].strip()
                if "(" not in head or re.match(r"[^(]*\(\s*[*&]", head):
                    found.append((start, s, head))
            stmt = ""
            continue
        if not stmt.strip() and not c.isspace():
            start = line
        stmt += c
    return [(l, head) for l, s, head in found if not constant(head)]

faults = []
for folder in folders:
    for dirpath, dirs, files in os.walk(os.path.join(root, folder)):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".c")):
                continue
            rel = os.path.relpath(os.path.join(dirpath, name), root)
            if rel in allowed:
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line, head in variables(text):
                ident = re.search(r"\(\s*[*&]\s*(?:const\s+)?([A-Za-z_]\w*)\s*\)|"
                                  r"([A-Za-z_]\w*)\s*\)?\s*(\[[^\]]*\]\s*)*$", head)
                ident = ident.group(1) or ident.group(2)
                if ident in exceptions.get(rel, ()):
                    continue
                faults.append(f"{rel}:{line}: {ident}: {head}")
for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    print(f"globals: {len(faults)} program-wide variable(s) outside game/state.cpp",
          file=sys.stderr)
    sys.exit(1)
print("globals: every program-wide variable is in game/state.cpp")
PY
