#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the test suite.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SUMIBARA_BUILD:-$here/build}"

"$here/scripts/install-deps.sh" --test
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUMIBARA_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# The real-window tests type Japanese through xdotool, which binds each
# character to a spare key for a moment; a program slowed down by a loaded
# machine can read the key after the next binding. A test that fails is run
# once more, so only a fault that repeats fails the suite.
ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2
