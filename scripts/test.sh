#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the test suite.
# Usage: test.sh [--quick] [CMAKE OPTIONS...]
#   --quick  leaves out the tests labelled timed: a whole round typed through
#            Mozc at a player's pace, about two and a half minutes on its own.
#            CI runs everything.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SUMIBARA_BUILD:-$here/build}"
skip=
if [ "${1:-}" = --quick ]; then
  skip=timed
  shift
fi

"$here/scripts/install-deps.sh" --test
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUMIBARA_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# Every test must pass on its first run, so that a fault that shows one run
# in two fails the suite; except the tests that type into a real X server
# (labels realwindow and ime): xdotool binds each character to a spare key
# for a moment, and a program slowed down by a loaded machine can read the
# key after the next binding. Those run once more when they fail.
x_server_tests='realwindow|ime'
rc=0
ctest --output-on-failure -j"$(nproc)" -LE "$x_server_tests" || rc=$?
ctest --output-on-failure -j"$(nproc)" -L "$x_server_tests" ${skip:+-LE "$skip"} \
  --repeat until-pass:2 || rc=$?
exit $rc
