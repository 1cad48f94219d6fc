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
files="$(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
dirs="$(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r)"
win() { printf '%s' "$1" | tr '/' '\\'; }
{
  echo '!macro InstallFiles'
  printf '%s\n' "$files" | while IFS= read -r f; do
    case "$f" in
      */*) printf '  SetOutPath "$INSTDIR\\%s"\n' "$(win "${f%/*}")" ;;
      *) echo '  SetOutPath "$INSTDIR"' ;;
    esac
    printf '  File "%s/%s"\n' "$stage" "$f"
  done
  echo '  SetOutPath "$INSTDIR"'
  echo '!macroend'
  echo '!macro UninstallFiles'
  printf '%s\n' "$files" | while IFS= read -r f; do
    printf '  Delete "$INSTDIR\\%s"\n' "$(win "$f")"
  done
  # Subfolders, deepest first; one the player put files in stays.
  [ -z "$dirs" ] || printf '%s\n' "$dirs" | while IFS= read -r d; do
    printf '  RMDir "$INSTDIR\\%s"\n' "$(win "$d")"
  done
  echo '!macroend'
  # The first of those files still there, into the variable given.
  echo '!macro FilesLeft var'
  printf '%s\n' "$files" | while IFS= read -r f; do
    printf '  StrCmp ${var} "" 0 +3\n  IfFileExists "$INSTDIR\\%s" 0 +2\n  StrCpy ${var} "%s"\n' \
      "$(win "$f")" "$(win "$f")"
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
