# Sourced by the drivers that type through a real Mozc, in the part they
# run as their ordinary user (Mozc refuses root), from a copy beside the
# driver's own. The driver sets work (a folder of that user's with home/ and
# run/ in it) and fail() first.
#   mozc_session: a home, runtime folder and session bus of the test's own
#     under $work (with bus_config set, the bus runs with that configuration). At exit every pid in $pids is stopped, and so is the
#     Mozc server of this home (it detaches itself: it is found by its home).
#   mozc_framework ibus|fcitx5: the framework started with Mozc as its one
#     engine, waited for until Mozc is taken; im is its name for XMODIFIERS
#     and SDL_IM_MODULE.
pids=
mozc_cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  for p in $(pgrep -u "$(id -u)" -x mozc_server); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$HOME" && kill "$p"
  done
  wait 2>/dev/null
}
mozc_session() {
  trap mozc_cleanup EXIT
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$XDG_CONFIG_HOME/mozc" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  set -- --session
  [ -n "${bus_config:-}" ] && set -- --config-file="$bus_config"
  dbus-daemon "$@" --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
  pids="$pids $!"
  i=0
  until [ -s "$work/bus" ]; do i=$((i + 1)); [ $i -gt 50 ] && fail "no session bus"; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}
mozc_framework() {
  case $1 in
  ibus)
    # Mozc starts in direct input unless told; the panel must keep Mozc.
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
    im=ibus
    ;;
  fcitx5)
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'CFG'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
CFG
    fcitx5 --replace --disable=wayland,waylandim,kimpanel >"$work/im.log" 2>&1 &
    pids="$pids $!"
    i=0
    until grep -q "Loaded addon mozc" "$work/im.log"; do
      i=$((i + 1)); [ $i -gt 150 ] && fail "fcitx5 did not load Mozc"; sleep 0.2
    done
    im=fcitx
    ;;
  *) fail "no input method framework $1" ;;
  esac
}
