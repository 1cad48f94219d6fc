#!/usr/bin/env bash
# The browser build's figures beside the desktop's, in one run: the headless
# bench of the desktop build (NATIVE_BUILD, default build/), then the page in
# headless Chromium (tools/bench/web/bench.mjs). Builds what is missing
# through tests/web/run.sh's steps. Usage: run.sh [NATIVE_BUILD] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")/../../.." && pwd)"
native="$(cd "${1:-$here/build}" && pwd)"
runs="${2:-5}"
web="${SUMIBARA_WEB_BUILD:-$here/build-web}"
[ -d "$web/npm/node_modules/puppeteer-core" ] && [ -f "$web/reference/lines.txt" ] ||
  bash "$here/tests/web/run.sh" "$native"
cmake --build "$native" -j"${SUMIBARA_JOBS:-8}" --target bench ezsound >/dev/null
echo "== desktop (headless backend, native)"
(cd "$native/bin" && "$native/tools/bench/bench")
echo "== browser (headless Chromium $(chromium --version 2>/dev/null | awk '{print $2}'))"
NODE_PATH="$web/npm/node_modules" node "$here/tools/bench/web/bench.mjs" "$web/web" \
  "$web/reference/lines.txt" "$runs"
