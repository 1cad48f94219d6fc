#!/usr/bin/env bash
# The Windows program and its sound kit as they are packaged: stripped, with
# the PE time stamp (and so the checksum) of the source's last commit
# (SOURCE_DATE_EPOCH, which the binutils honour), so that the zip's and the
# installer's copies are the same bytes on every run. scripts/package.sh
# uses it; tests/wine/reproducible.sh checks it.
#   scripts/windows-binaries.sh BIN-DIR OUT-DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$1" out="$2"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)"
  [ -n "$SOURCE_DATE_EPOCH" ] || { echo "no SOURCE_DATE_EPOCH and no git history" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
dll="$(ls "$bin"/EZSOUND.[dD][lL][lL] 2>/dev/null | head -n 1)"
[ -f "$bin/sumibara.exe" ] || { echo "no $bin/sumibara.exe" >&2; exit 1; }
[ -n "$dll" ] || { echo "no EZSOUND.DLL in $bin" >&2; exit 1; }
mkdir -p "$out"
i686-w64-mingw32-strip -o "$out/sumibara.exe" "$bin/sumibara.exe"
# The name the game asks for.
i686-w64-mingw32-strip -o "$out/EZSOUND.DLL" "$dll"
touch -d "@$SOURCE_DATE_EPOCH" "$out/sumibara.exe" "$out/EZSOUND.DLL"
