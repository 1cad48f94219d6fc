#!/bin/sh
# The browser build typed through a real Mozc: Chromium (not headless) in a
# private X server with ibus and ibus-mozc, as an ordinary user with its own
# home and session bus (Mozc refuses root). まかはんにゃはら typed key by key,
# converted clause by clause to 摩か般若波羅, confirmed (not judged), then
# submitted (judged right), after presses on a page button and the margin;
# the clause being converted marked apart, Mozc's candidate window at the
# input line, and a composition under way when the page is pressed kept in
# the line. See mozc.mjs.
# Usage: mozc.sh WEB_DIR REF_DIR NPM_NODE_MODULES [input|firefox|webkit]
# Exit 77: tools missing. With "input" the page takes the text through its
# <input> fallback instead of EditContext; with "firefox" the window is
# Firefox ESR's, with "webkit" WebKitGTK's MiniBrowser (both have only that
# fallback).
user=sumibara-web
if [ "${IME_INNER:-}" != 1 ]; then
  web=$1 ref=$2 modules=$3 query= engine=chromium browser=chromium
  [ "${4:-}" = input ] && query='?editcontext=0'
  [ "${4:-}" = firefox ] && engine=firefox browser=firefox-esr
  [ "${4:-}" = webkit ] && engine=webkit browser=WebKitWebDriver
  here=$(cd "$(dirname "$0")" && pwd)
  for t in Xvfb xdotool xwininfo dbus-daemon runuser ibus-daemon ibus gsettings $browser node \
           /usr/lib/ibus-mozc/ibus-engine-mozc /usr/lib/mozc/mozc_server; do
    command -v "$t" >/dev/null 2>&1 || [ -x "$t" ] || { echo "skip: $t is not installed"; exit 77; }
  done
  [ "$(id -u)" = 0 ] || { echo "skip: needs root to make its own user"; exit 77; }
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /bin/sh "$user" ||
    { echo "FAIL: cannot add the user $user"; exit 1; }
  work=$(mktemp -d /tmp/sumibara-webime.XXXXXX) || exit 1
  # What the user needs, where it can read it (the tree may be under /root).
  mkdir -p "$work/home" "$work/run" "$work/tree/tests/web" "$work/tree/scripts/web" "$work/ref" \
    "$work/shots"
  cp -r "$web" "$work/web" && cp -r "$modules" "$work/node_modules" &&
    cp "$here"/lib.mjs "$here"/webdriver.mjs "$here"/mozc.mjs "$here"/mozc.sh "$here/../mozc_session.sh" "$work/tree/tests/web/" &&
    cp "$here/../../scripts/web/serve.mjs" "$work/tree/scripts/web/" &&
    cp "$ref"/*.ppm "$work/ref/" || exit 1
  chown -R "$user" "$work" && chmod 755 "$work" && chmod 700 "$work/run"
  . "$here/../../tools/x11/xvfb_session.sh"
  start_xvfb "$work"
  # The screenshot stays beside the web build for a person to look at.
  trap 'stop_xvfb; cp "$work"/shots/*.png "$web/../" 2>/dev/null; rm -rf "$work"' EXIT
  runuser -u "$user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" IME_INNER=1 SUMIBARA_WEB_QUERY="$query" \
    SUMIBARA_WEB_BROWSER="$engine" \
    sh "$work/tree/tests/web/mozc.sh" "$work" &
  app=$!
  wait "$app"
  rc=$?
  app=
  exit $rc
fi

# ---------------------------------------------------------------- as the user
work=$1
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/mozc_session.sh"
mozc_session
mozc_framework ibus
cd "$work/tree/tests/web" &&
  GTK_IM_MODULE=ibus XMODIFIERS=@im=ibus NODE_PATH="$work/node_modules" \
  SUMIBARA_WEB_DIR="$work/web" SUMIBARA_WEB_REF="$work/ref" SUMIBARA_SHOTS="$work/shots" \
  SUMIBARA_WEB_QUERY="${SUMIBARA_WEB_QUERY:-}" SUMIBARA_WEB_BROWSER="${SUMIBARA_WEB_BROWSER:-chromium}" \
  node --test mozc.mjs
