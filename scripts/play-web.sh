#!/usr/bin/env bash
# Installs what is missing, builds the browser version and serves it on
# 127.0.0.1; prints the address (and opens a browser where there is one).
# Stop it with Ctrl+C. SUMIBARA_WEB_PORT picks the port (default 8474).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SUMIBARA_WEB_BUILD:-$here/build-web}"
bash "$here/scripts/web/build.sh" "$build"
port="${SUMIBARA_WEB_PORT:-8474}"
node "$here/scripts/web/serve.mjs" "$build/web" "$port" &
server=$!
trap 'kill $server 2>/dev/null' EXIT INT TERM
url="http://127.0.0.1:$port/"
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
echo "Sumibara is served at $url (Ctrl+C stops it)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xdg-open >/dev/null 2>&1; then
  xdg-open "$url" >/dev/null 2>&1 || true
fi
wait $server
