#!/usr/bin/env bash
# Makes the Windows installer of the files in a folder (the zip's folder,
# as scripts/package.sh stages it): every file in it is installed, and the
# uninstaller removes exactly those. COMPRESSOR=zlib makes it in a few
# seconds in place of a minute (the tests do), a little larger.
#   tools/installer/build.sh FOLDER OUT.exe
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
stage="$(cd "$1" && pwd)" out="$2"
version="$(sed -n 's/^set(SUMIBARA_VERSION "\([^"]*\)".*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
{
  echo '!macro InstallFiles'
  (cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | while IFS= read -r f; do
    case "$f" in */*) echo "installer: $f is in a subfolder, which this does not lay out" >&2; exit 1 ;; esac
    printf '  File "%s/%s"\n' "$stage" "$f"
  done
  echo '!macroend'
  echo '!macro UninstallFiles'
  (cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | while IFS= read -r f; do
    printf '  Delete "$INSTDIR\\%s"\n' "$f"
  done
  echo '!macroend'
} >"$work/files.nsh"
size_kb=$(( $(du -sk "$stage" | cut -f1) ))
mkdir -p "$(dirname "$out")"
extra=()
[ -n "${COMPRESSOR:-}" ] && extra+=(-DCOMPRESSOR="$COMPRESSOR")
makensis -V2 -INPUTCHARSET UTF8 "${extra[@]}" -DVERSION="$version" -DFILES="$work/files.nsh" \
  -DICON="$root/resources/icon261.ico" -DSIZE_KB="$size_kb" -DOUTFILE="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")" \
  "$here/sumibara.nsi"
