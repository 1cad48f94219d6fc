#!/usr/bin/env bash
# Static analysis as CI runs it: clang-tidy (checks in /.clang-tidy) and
# cppcheck (suppressions in cppcheck.supp) over every C++ file the build
# compiles, except generated ones. Exits non-zero on any finding.
#
#   tools/analysis/run.sh [build-dir]     (default: build-tidy)
#
# The build folder is only configured here (for compile_commands.json);
# nothing is compiled, and the sources generated into it are not analysed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-tidy}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
jobs="${JOBS:-$(nproc)}"
tidy="$(command -v clang-tidy-14 || command -v clang-tidy)"

cmake -S "$root" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One entry per source file of ours: a file built into two targets is checked
# once; files generated into a build folder are left out.
/usr/bin/python3 - "$build/compile_commands.json" "$root" "$work" <<'PY'
import json, os, sys
db, root, work = sys.argv[1], sys.argv[2], sys.argv[3]
seen, keep = set(), []
for e in json.load(open(db)):
    f = os.path.normpath(os.path.join(e["directory"], e["file"]))
    rel = os.path.relpath(f, root)
    if rel.startswith("..") or rel.split(os.sep)[0].startswith("build") or f in seen:
        continue
    seen.add(f)
    keep.append(dict(e, file=f))
os.makedirs(os.path.join(work, "db"))
json.dump(keep, open(os.path.join(work, "db", "compile_commands.json"), "w"), indent=1)
# Slowest first (tests with GoogleTest) so the parallel run ends evenly.
keep.sort(key=lambda e: ("/tests/" not in e["file"], e["file"]))
open(os.path.join(work, "files"), "w").write("".join(e["file"] + "\n" for e in keep))
PY

status=0
echo "clang-tidy: $(wc -l <"$work/files") files, $jobs jobs"
# --quiet drops the "N warnings generated" chatter; a finding prints as
# file:line:col: warning: ... [check].
# clang-tidy exits non-zero only when a file does not compile or it crashes;
# findings are warnings, so they are counted in its output.
tidy_ok=1
xargs -P "$jobs" -n 1 "$tidy" -p "$work/db" --quiet <"$work/files" \
  >"$work/tidy.out" 2>"$work/tidy.err" || tidy_ok=0
if grep -qE '(warning|error):' "$work/tidy.out"; then
  cat "$work/tidy.out"
  echo "clang-tidy: $(grep -cE '(warning|error):' "$work/tidy.out") finding(s)"
  status=1
fi
if [ "$tidy_ok" -eq 0 ]; then
  grep -vE '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings' "$work/tidy.err" || true
  echo "clang-tidy: failed to analyse some files"
  status=1
fi

echo "cppcheck"
# Headers are checked through the sources that include them; the codec's
# generated table is data.
cppcheck --enable=warning,performance,portability --inline-suppr --std=c++20 \
  --library=googletest,posix,sdl --project="$work/db/compile_commands.json" \
  --suppressions-list="$root/tools/analysis/cppcheck.supp" \
  --suppress='*:*/platform/cp932_table.inc' \
  --error-exitcode=1 --quiet -j "$jobs" \
  --template='{file}:{line}:{column}: {severity}: {message} [{id}]' || status=1

if [ "$status" -eq 0 ]; then echo "static analysis: clean"; fi
exit "$status"
