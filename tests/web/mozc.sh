#!/bin/sh
# The browser build typed through a real Mozc: Chromium (not headless) in a
# private X server with ibus and ibus-mozc, as an ordinary user with its own
# home and session bus (Mozc refuses root). まかはんにゃはら typed key by key,
# converted clause by clause to 摩か般若波羅, confirmed (not judged), then
# submitted (judged right); the clause being converted marked apart, and
# Mozc's candidate window at the input line. See mozc.mjs.
# Usage: mozc.sh WEB_DIR REF_DIR NPM_NODE_MODULES [input]     Exit 77: tools missing.
# With "input" the page takes the text through its <input> fallback instead
# of EditContext.
user=sumibara-web
if [ "${IME_INNER:-}" != 1 ]; then
  web=$1 ref=$2 modules=$3 query=
  [ "${4:-}" = input ] && query='?editcontext=0'
  here=$(cd "$(dirname "$0")" && pwd)
  for t in Xvfb xdotool xwininfo dbus-daemon runuser ibus-daemon ibus gsettings chromium node \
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
    cp "$here"/lib.mjs "$here"/mozc.mjs "$here"/mozc.sh "$work/tree/tests/web/" &&
    cp "$here/../../scripts/web/serve.mjs" "$work/tree/scripts/web/" &&
    cp "$ref"/*.ppm "$work/ref/" || exit 1
  chown -R "$user" "$work" && chmod 755 "$work" && chmod 700 "$work/run"
  . "$here/../xvfb_session.sh"
  start_xvfb "$work"
  # The screenshot stays beside the web build for a person to look at.
  trap 'stop_xvfb; cp "$work"/shots/*.png "$web/../" 2>/dev/null; rm -rf "$work"' EXIT
  runuser -u "$user" -- env -i PATH="$PATH" DISPLAY="$DISPLAY" IME_INNER=1 SUMIBARA_WEB_QUERY="$query" \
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
pids=
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  for p in $(pgrep -u "$(id -u)" -x mozc_server); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$HOME" && kill "$p"
  done
  wait 2>/dev/null
}
trap cleanup EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME/mozc" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids="$pids $!"
i=0
until [ -s "$work/bus" ]; do i=$((i + 1)); [ $i -gt 50 ] && fail "no session bus"; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
cat >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto" <<'CFG'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
CFG
gsettings set org.freedesktop.ibus.general preload-engines "['mozc-jp']"
gsettings set org.freedesktop.ibus.general engines-order "['mozc-jp']"
ibus-daemon --xim --replace --cache=refresh >"$work/im.log" 2>&1 &
pids="$pids $!"
i=0
until ibus engine mozc-jp >/dev/null 2>&1; [ "$(ibus engine 2>/dev/null)" = mozc-jp ]; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "ibus does not take Mozc"; sleep 0.2
done
cd "$work/tree/tests/web" &&
  GTK_IM_MODULE=ibus XMODIFIERS=@im=ibus NODE_PATH="$work/node_modules" \
  SUMIBARA_WEB_DIR="$work/web" SUMIBARA_WEB_REF="$work/ref" SUMIBARA_SHOTS="$work/shots" \
  SUMIBARA_WEB_QUERY="${SUMIBARA_WEB_QUERY:-}" \
  node --test mozc.mjs
