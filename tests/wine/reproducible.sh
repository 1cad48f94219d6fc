#!/usr/bin/env bash
# The Windows program and its kit as packaged are the same bytes from run to
# run: two runs of scripts/windows-binaries.sh, more than a second apart
# (a time stamp of the run's own would differ), give identical files whose
# PE time stamp is the last commit's.
#   tests/wine/reproducible.sh BIN-DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
epoch="$(git -C "$root" log -1 --format=%ct)"
(unset SOURCE_DATE_EPOCH; bash "$root/scripts/windows-binaries.sh" "$bin" "$work/1")
sleep 1.2
(unset SOURCE_DATE_EPOCH; bash "$root/scripts/windows-binaries.sh" "$bin" "$work/2")
want="$(TZ=UTC LC_ALL=C date -u -d "@$epoch" '+%a %b %e %H:%M:%S %Y')"
for f in sumibara.exe EZSOUND.DLL; do
  cmp "$work/1/$f" "$work/2/$f" || fail "$f differs between two package runs"
  head="$(i686-w64-mingw32-objdump -p "$work/1/$f")"
  # The file header's stamp (the export table's follows in a DLL).
  stamp="$(sed -n '/^Time\/Date/{s/^Time\/Date[[:space:]]*//p;q}' <<<"$head")"
  [ "$(TZ=UTC date -u -d "$stamp" +%s 2>/dev/null)" = "$epoch" ] ||
    fail "$f carries the time stamp '$stamp', not the last commit's ($want)"
  sum="$(sed -n '/^CheckSum/{s/^CheckSum[[:space:]]*//p;q}' <<<"$head")"
  [ -n "$sum" ] && [ "$sum" != 00000000 ] || fail "$f has no PE checksum"
  echo "ok: $f the same bytes twice, stamped $stamp, checksum $sum"
done
