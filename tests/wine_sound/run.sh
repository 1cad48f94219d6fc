#!/usr/bin/env bash
# The Windows sound kit, EZSOUND.DLL, heard under Wine.
#
#   tests/wine_sound/run.sh [LINUX-BUILD-DIR]     (default: build)
#
# Cross-builds the kit and a probe, starts a fresh 32-bit Wine prefix in a
# temporary folder and routes ALSA's "default" device into a file (through an
# ALSA configuration of its own: the machine's, with whatever hooks a sound
# server put there, is never read), then:
#   - every entry of the kit's table does what its name says, and the Linux
#     kit's table passes the same checks (the two agree on the order);
#   - bad WAV files are refused;
#   - the title music reaches the output, streamed with a one-second buffer,
#     and a short track loops;
#   - an effect at -1500 comes out 15 +- 1 dB below the same effect at 0,
#     and at 0 under a master volume of -600, 6 +- 1 dB below;
#   - with no sound device, or a device that fails, the kit's Init says 0.
# Where the Windows program is built (build-win32/bin/sumibara.exe), the game
# with this kit, started from another folder than its own: its title music
# reaches the output; without a device it says so and its title screen
# follows.
# The file device is not clocked: the checks look at what was played, not
# when. SCREENSHOT=file.png keeps the picture of the silent game's title.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cross="$root/build-wine-sound"
here="$root/tests/wine_sound"

fail() { echo "FAIL: $*" >&2; exit 1; }

# What this needs: the POSIX-thread cross compiler, 32-bit Wine, sox.
need=()
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix)
command -v wine >/dev/null && dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null |
  grep -q "install ok installed" || need+=(wine wine32:i386)
command -v sox >/dev/null || need+=(sox)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#need[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${need[@]}"
fi

# The game's WAV files come from the Linux build's synthesiser.
if [ ! -f "$build/bin/gion5.wav" ] || [ ! -f "$build/bin/dram.WAV" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j6 --target sumibara_sounds >/dev/null
fi
[ -f "$build/bin/libezsound.so" ] || cmake --build "$build" -j6 --target ezsound >/dev/null

echo "== cross build"
cmake -S "$here/cross" -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$cross" -j6 2>&1 | grep -E "exports|error|warning" || true
dll="$cross/bin/EZSOUND.DLL"
probe="$cross/bin/probe.exe"
[ -f "$dll" ] && [ -f "$probe" ] || fail "the cross build made no kit or probe"
objdump=i686-w64-mingw32-objdump
echo "exports: $($objdump -p "$dll" | sed -n '/Ordinal\/Name Pointer/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | tr '\n' ' ')"
echo "imports: $($objdump -p "$dll" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"

work="$(mktemp -d)"
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "${KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
mkdir -p "$HOME" "$work/files"
c++ -std=c++20 -O2 -I"$root" "$here/probe.cpp" -o "$work/probe" -ldl
c++ -std=c++20 -O2 "$here/measure.cpp" -o "$work/measure"

echo "== the Linux kit's table"
SDL_AUDIODRIVER=dummy "$work/probe" "$build/bin/libezsound.so" table "$work/files" >"$work/linux.log" ||
  { cat "$work/linux.log"; fail "the Linux kit fails the table checks"; }
echo "ok: $(grep -c '^ok' "$work/linux.log") checks"

# Windows paths of files in this machine's folders, as Wine's drive Z: sees them.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# ALSA reads this file in place of the machine's configuration: its default
# device is a file of 32-bit float stereo at 48 kHz; no_device leaves it
# without one.
export ALSA_CONFIG_PATH="$work/alsa.conf"
no_device() { printf '# no default device\n' >"$ALSA_CONFIG_PATH"; }
device() {
  cat >"$ALSA_CONFIG_PATH" <<EOF
pcm.!default {
  type plug
  slave { pcm "tap"; format FLOAT_LE; rate 48000; channels 2 }
}
pcm.tap { type file; slave.pcm { type null }; file "$1"; format "raw" }
EOF
}
run() { wine "$probe" "$(winpath "$dll")" "$@"; }

echo "== Wine"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d alsa /f >/dev/null 2>&1
wineserver -w
wine --version

echo "== the Windows kit's table"
device "$work/table.raw"
run table "$(winpath "$work/files")" >"$work/win.log" ||
  { cat "$work/win.log"; fail "the Windows kit fails the table checks"; }
echo "ok: $(grep -c '^ok' "$work/win.log") checks, the same as the Linux kit's"
diff <(sed 's/ = .*//' "$work/linux.log") <(sed 's/ = .*//' "$work/win.log") >/dev/null ||
  fail "the two kits were not put through the same checks"

echo "== bad files"
run files "$(winpath "$work/files")" >"$work/files.log" ||
  { grep -v '^ok' "$work/files.log"; fail "a bad file was not refused"; }
echo "ok: $(grep -c 'refuses' "$work/files.log") bad files refused, the kit still plays good ones"

# What reached the device, without the periods of zeros Wine writes when the
# unclocked device runs dry, resampled to the track's rate.
to44() {
  "$work/measure" unpad "$1" "$1.unpadded"
  sox -t raw -e float -b 32 -r 48000 -c 2 "$1.unpadded" -t raw -e float -b 32 -r 44100 "$2"
}

echo "== the title music"
device "$work/music.raw"
run music "$(winpath "$build/bin/gion5.wav")" 2.5 >"$work/music.log" ||
  { cat "$work/music.log"; fail "the stream did not play"; }
to44 "$work/music.raw" "$work/music44.raw"
"$work/measure" match "$work/music44.raw" 44100 "$build/bin/gion5.wav" 2 ||
  fail "the title music did not reach the output"

echo "== a short track loops"
sox -n -r 44100 -b 16 -c 2 "$work/chirp.wav" synth 0.7 sine 300-1200 gain -6
device "$work/loop.raw"
run music "$(winpath "$work/chirp.wav")" 1.5 >"$work/loop.log" ||
  { cat "$work/loop.log"; fail "the stream did not play"; }
to44 "$work/loop.raw" "$work/loop44.raw"
"$work/measure" match "$work/loop44.raw" 44100 "$work/chirp.wav" 1.5 ||
  fail "the track did not loop"

echo "== a track of one sample loops as cheaply as a long one"
sox -n -r 44100 -b 16 -c 2 "$work/second.wav" synth 1 sine 441 gain -6
sox -n -r 44100 -b 16 -c 2 "$work/one.wav" synth 1s sine 441 gain -6 dcshift 0.3
for t in second one; do
  device "$work/$t.raw"
  run music "$(winpath "$work/$t.wav")" 3 >"$work/$t.log" ||
    { cat "$work/$t.log"; fail "the stream did not play"; }
done
cpu_second="$(tr -d '\r' <"$work/second.log" | sed -n 's/^cpu \([0-9]*\) ms$/\1/p')"
cpu_one="$(tr -d '\r' <"$work/one.log" | sed -n 's/^cpu \([0-9]*\) ms$/\1/p')"
echo "CPU in 3 s: $cpu_second ms for a track of a second, $cpu_one ms for a track of one sample"
[ -n "$cpu_second" ] && [ -n "$cpu_one" ] || fail "no CPU time measured"
[ "$cpu_one" -le $((3 * cpu_second + 60)) ] || fail "a track of one sample costs more than a long one"

echo "== an effect at 0 and at -1500"
device "$work/effect.raw"
run effect "$(winpath "$build/bin/dram.WAV")" >"$work/effect.log" ||
  { cat "$work/effect.log"; fail "the effect did not play"; }
"$work/measure" bursts "$work/effect.raw" 48000 | tee "$work/bursts.log"
diff_db="$(sed -n 's/^diff //p' "$work/bursts.log" | cut -d' ' -f1)"
[ -n "$diff_db" ] || fail "no two sounds to compare"
awk -v d="$diff_db" 'BEGIN { exit !(d >= -16 && d <= -14) }' ||
  fail "-1500 came out $diff_db dB from 0, not -15 +- 1"
master_db="$(sed -n 's/^diff2 //p' "$work/bursts.log" | cut -d' ' -f1)"
[ -n "$master_db" ] || fail "no third sound, under the master volume"
awk -v d="$master_db" 'BEGIN { exit !(d >= -7 && d <= -5) }' ||
  fail "a master volume of -600 came out $master_db dB, not -6 +- 1"

echo "== no sound device"
no_device
out="$(run init 2>/dev/null | tr -d '\r')" || fail "the kit misbehaved without a device: $out"
echo "$out" | grep -qx "init 0" || fail "Init succeeded without a device: $out"
echo "ok: no device: init 0"
printf 'pcm.!default { type hw; card 7 }\nctl.!default { type hw; card 7 }\n' >"$ALSA_CONFIG_PATH"
out="$(run init 2>/dev/null | tr -d '\r')" || fail "the kit misbehaved with a failing device: $out"
echo "$out" | grep -qx "init 0" || fail "Init succeeded on a failing device: $out"
echo "ok: a failing device: init 0"

# The game itself, where the Windows program has been built: in a folder of
# its own with this kit and the sounds, as the zip lays it out.
game="$root/build-win32/bin/sumibara.exe"
if [ ! -f "$game" ]; then
  echo "== the game: not built (no $game), left out"
else
  echo "== the game: the title music"
  # The game's texts are CP932: Wine takes that code page from a Japanese locale.
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    command -v localedef >/dev/null ||
      DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq locales
    $sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  fi
  . "$root/tools/x11/xvfb_session.sh"
  # Wine's desktop process of the steps before knew of no display.
  wineserver -k 2>/dev/null || true
  wineserver -w
  start_xvfb "$work"
  trap 'stop_xvfb; cleanup' EXIT
  mkdir -p "$work/game"
  cp "$game" "$work/game/"
  cp "$dll" "$work/game/EZSOUND.DLL"
  cp "$build"/bin/*.wav "$build"/bin/*.WAV "$work/game/"
  # play_game SECONDS LOG TEST: the game until TEST holds (or SECONDS
  # pass), then closed; started in another folder, as a shortcut or a
  # command prompt may start it.
  mkdir -p "$work/elsewhere"
  play_game() {
    (cd "$work/elsewhere" && LANG=ja_JP.UTF-8 WINEDEBUG=+msgbox exec wine "$(winpath "$work/game/sumibara.exe")" >"$2" 2>&1) &
    local pid=$! i=0
    while [ $i -lt $(($1 * 10)) ] && ! $3; do
      sleep 0.1
      i=$((i + 1))
    done
    kill "$pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }
  four_seconds_heard() { [ -f "$work/game.raw" ] && [ "$(stat -c %s "$work/game.raw")" -ge $((48000 * 8 * 4)) ]; }
  # The message, then Enter on its OK, then the title in the game's window.
  answered=
  message_then_title() {
    if [ -z "$answered" ]; then
      grep -aq MSGBOX_OnInit "$work/nodevice.log" 2>/dev/null || return 1
      sleep 0.3
      xdotool key Return
      answered=1
    fi
    xdotool search --onlyvisible --name '^Sumibara$' >/dev/null 2>&1 && sleep 0.5 &&
      import -window root "$work/silent.png"
  }
  device "$work/game.raw"
  play_game 30 "$work/game.log" four_seconds_heard
  [ -f "$work/game.raw" ] || { tail -20 "$work/game.log"; fail "the game played nothing"; }
  to44 "$work/game.raw" "$work/game44.raw"
  "$work/measure" match "$work/game44.raw" 44100 "$build/bin/gion5.wav" 2 ||
    fail "the game's title music did not reach the output"
  [ -z "$(ls -A "$work/elsewhere")" ] || fail "the game left files in the folder it was started in"

  echo "== the game: no sound device"
  no_device
  play_game 20 "$work/nodevice.log" message_then_title
  # Wine's trace of the message box writes the text with \XXXX for each
  # character beyond ASCII.
  want="$(python3 -c 'import sys; print("".join(c if ord(c) < 128 else "\\%04x" % ord(c)
                                            for c in sys.argv[1]))' "EZSound インタフェースの初期化に失敗しました。")"
  grep -aF "L\"$want\"" "$work/nodevice.log" >/dev/null ||
    { grep -a msgbox "$work/nodevice.log"; fail "the game did not say that the sound failed"; }
  echo "ok: the game says \"EZSound インタフェースの初期化に失敗しました。\""
  [ -f "$work/silent.png" ] || fail "no title screen after the message"
  [ -n "${SCREENSHOT:-}" ] && cp "$work/silent.png" "$SCREENSHOT"
  echo "ok: and its title screen follows, in silence"
fi

echo "wine_sound: all checks passed (effect at -1500: $diff_db dB; under a master of -600: $master_db dB)"
