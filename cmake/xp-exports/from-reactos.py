#!/usr/bin/env python3
"""Writes the export lists of Windows XP's system DLLs (32-bit) from ReactOS's
.spec files, which mark each export that came later with the Windows version
it came in (-version=0x600+ for Vista, ...). Exports with no mark are in
Windows Server 2003 (0x502), ReactOS's base; those marked for a range are
kept where the range holds 0x501 (XP). Only x86 exports are kept.

  from-reactos.py REACTOS-CHECKOUT OUT-FOLDER
"""
import pathlib
import re
import sys

XP = 0x501
# Server 2003 (or XP x64) added these over 32-bit XP, and ReactOS marks them
# with no version: taken out by hand, from the minimum versions Microsoft's
# documentation gives (Vista and Server 2003, or XP Professional x64).
NOT_IN_XP = {
    "KERNEL32": {
        "AddVectoredContinueHandler", "RemoveVectoredContinueHandler",
        "EnumSystemFirmwareTables", "GetSystemFirmwareTable",
        "FindFirstStreamW", "FindNextStreamW",
        "FlsAlloc", "FlsFree", "FlsGetValue", "FlsSetValue",
        "GetCurrentProcessorNumber", "GetLargePageMinimum",
        "GetProcessIdOfThread", "GetThreadId",
        "GetProcessWorkingSetSizeEx", "SetProcessWorkingSetSizeEx",
        "GetSystemFileCacheSize", "SetSystemFileCacheSize",
        "InterlockedCompareExchange64", "ReOpenFile", "SetThreadStackGuarantee",
        "Wow64DisableWow64FsRedirection", "Wow64EnableWow64FsRedirection",
        "Wow64RevertWow64FsRedirection",
    },
}
SPECS = {
    "KERNEL32": "dll/win32/kernel32/kernel32.spec",
    "USER32": "win32ss/user/user32/user32.spec",
    "GDI32": "win32ss/gdi/gdi32/gdi32.spec",
    "IMM32": "dll/win32/imm32/imm32.spec",
    "MSVCRT": "dll/win32/msvcrt/msvcrt.spec",
    "DSOUND": "dll/directx/wine/dsound/dsound.spec",
}


def in_xp(flags):
    for f in flags:
        m = re.fullmatch(r"-version=(0x[0-9a-fA-F]+)(\+|-(0x[0-9a-fA-F]+))?", f)
        if m:
            low = int(m.group(1), 16)
            if m.group(2) == "+":
                high = 0xFFFF
            elif m.group(3):
                high = int(m.group(3), 16)
            else:
                high = low
            if not low <= XP <= high:
                return False
        m = re.fullmatch(r"-arch=(.*)", f)
        if m and not set(m.group(1).split(",")) & {"i386", "win32"}:
            return False
    return True


def exports(text):
    names = set()
    for line in text.splitlines():
        line = line.split(";")[0].split("#")[0].strip()
        parts = line.split()
        if len(parts) < 3:
            continue
        flags = []
        rest = parts[2:]
        while rest and rest[0].startswith("-"):
            flags.append(rest.pop(0))
        if not rest or "-noname" in flags or not in_xp(flags):
            continue
        name = rest[0].split("(")[0]
        if name and name != "@":
            names.add(name)
    return sorted(names)


def main():
    root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for dll, spec in SPECS.items():
        names = exports((root / spec).read_text(encoding="utf-8", errors="replace"))
        names = [n for n in names if n not in NOT_IN_XP.get(dll, set())]
        (out / f"{dll}.txt").write_text("\n".join(names) + "\n")
        print(f"{dll}: {len(names)} exports")


if __name__ == "__main__":
    main()
