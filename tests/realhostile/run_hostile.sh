#!/bin/sh
# Plays the built program with hostile sound files beside it, in a private X
# server, then kills the server under it.
# Usage: run_hostile.sh PROGRAM REFERENCE BINDIR WORKDIR REALGAME_SRCDIR
# Exit 77: tools missing (skip).
prog=$1 reference=$2 bindir=$3 work=$4 src=$5
for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool is not installed"; exit 77; }
done
x11_dir="$(cd "$(dirname "$0")/../../tools/x11" && pwd)"
. "$x11_dir/xvfb_session.sh"

rm -rf "$work" && mkdir -p "$work/game" || exit 1
cp "$prog" "$bindir/libezsound.so" "$work/game/" || fail "cannot copy the program"
cp "$bindir"/*.wav "$bindir"/*.WAV "$work/game/" || fail "cannot copy the sounds"
# The title and round music with no channels (SDL_mixer divided by zero on
# these), the right-line chime a 2 GB sparse file with a true header, the
# wrong-line chord 4 KB that declare 1 Hz, the aftermath sound a data size
# past the end of the file. The shot of the introduction stays good.
python3 - "$work/game" <<'PY' || fail "cannot write the hostile files"
import os, struct, sys
d = sys.argv[1]
def wav(name, channels=2, rate=44100, align=4, bits=16, data=b"\0" * 4000, size=None, sparse=0):
    n = len(data) if size is None else size
    if sparse:
        n = sparse - 44
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits)
    body = b"WAVEfmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", n) + data
    with open(os.path.join(d, name), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", min(len(body) if not sparse else sparse - 8, 0xFFFFFFFF)) + body)
        if sparse:
            f.truncate(sparse)
wav("gion5.wav", channels=0, align=0)
wav("hannya3.wav", channels=0)
wav("CHIMES2.WAV", data=b"", sparse=2 << 30)
wav("CHORD2.WAV", rate=1)
wav("unmei2.WAV", size=0x7FFFFFF0)
PY

start_xvfb "$work"
printf '摩か般若波羅あ\n' | bind_chars

# First, as the title music, every variant of a malformed LIST/INFO chunk
# (SDL_mixer reads past the end of such texts when it is given the file):
# the game shows its title and plays on; the music is heard unless the
# LIST chunk runs past the end of the file, which makes it no WAV at all.
mkdir -p "$work/lists" && python3 "$src/../realhostile/list_info_wavs.py" "$work/lists" >"$work/lists.txt" ||
  fail "cannot write the LIST/INFO variants"
cp "$work/game/gion5.wav" "$work/gion5.bad"
while read -r variant; do
  cp "$work/lists/$variant.wav" "$work/game/gion5.wav"
  rm -f "$work/title.raw"
  (cd "$work/game" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/title.raw" \
    exec ./sumibara >"$work/title.log" 2>&1) &
  app=$!
  i=0
  until xdotool search --name '^Sumibara$' >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -gt 150 ] && { cat "$work/title.log"; fail "$variant: no window named Sumibara"; }
    kill -0 "$app" 2>/dev/null || { cat "$work/title.log"; fail "$variant: the game died at the title"; }
    sleep 0.1
  done
  sleep 1.5
  kill -0 "$app" 2>/dev/null || { cat "$work/title.log"; fail "$variant: the game died at the title"; }
  kill -TERM "$app"
  wait "$app"
  rc=$?
  app=
  if grep -E "AddressSanitizer|runtime error" "$work/title.log"; then
    fail "$variant: a fault at the title"
  fi
  [ $rc -lt 128 ] || fail "$variant: the game was killed by signal $((rc - 128))"
  peak=$(python3 -c 'import array,sys; a=array.array("h",open(sys.argv[1],"rb").read()); print(max((abs(v) for v in a),default=0))' "$work/title.raw")
  case $variant in list_past_file) want=silent ;; *) want=heard ;; esac
  echo "title music $variant: rc $rc, peak $peak, $want"
  if [ $want = heard ]; then [ "$peak" -ge 2000 ] || fail "$variant: the title music was not heard"
  else [ "$peak" -lt 2 ] || fail "$variant: a file the kit refuses was heard"; fi
done <"$work/lists.txt"
mv "$work/gion5.bad" "$work/game/gion5.wav"

# SDL's disk driver is the speaker: what the game played lands in a file.
(cd "$work/game" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/speaker.raw" \
  exec ./sumibara >"$work/game.log" 2>&1) &
app=$!
i=0
wid=
until [ -n "$wid" ]; do
  i=$((i + 1)); [ $i -gt 150 ] && { cat "$work/game.log"; fail "no window named Sumibara"; }
  kill -0 "$app" 2>/dev/null || { cat "$work/game.log"; fail "the game died at the title"; }
  sleep 0.1
  wid=$(xdotool search --name '^Sumibara$' 2>/dev/null | head -n 1)
done
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.5

key() { xdotool key --delay 60 "$@"; sleep 0.15; }
type_line() { xdotool type --delay 70 "$1"; sleep 0.05; xdotool key Return; sleep 0.1; }
alive() { kill -0 "$app" 2>/dev/null || { cat "$work/game.log"; fail "the game died $1"; }; }

alive "at the title (gion5.wav)"
key Return; key Return   # the mode menu, the first introduction (its shot sounds)
sleep 1.0
key Return; key Return   # the second introduction, the round (hannya3.wav)
sleep 1.0                # typed text must find the round's input line
alive "when the round started (hannya3.wav)"
type_line '摩か般若波羅'  # right: CHIMES2.WAV
type_line 'あ'            # wrong: CHORD2.WAV
alive "at the chimes"

# The round goes on as on the headless backend, where no sound is played.
"$reference" round "$work/round-ref.ppm" || fail "no reference frame"
tries=0
while :; do
  sleep 0.4
  import -window "$wid" -depth 8 "ppm:$work/round.ppm" || fail "no screenshot"
  python3 "$src/check_frame.py" "$work/round.ppm" "$work/round-ref.ppm" "$src/../../resources" \
    --skip 50,10,100,40 --skip 0,345,474,375 \
    --part HITAI:written --part MIGIME:wrong --part HIDARIME:current >"$work/round.check" 2>&1 && break
  tries=$((tries + 1))
  [ $tries -ge 12 ] && { cat "$work/round.check"; fail "the round does not show what it should"; }
done
cat "$work/round.check"
convert "$work/round.ppm" "$work/round.png" 2>/dev/null

# In the round nothing can sound (its music and both chimes were refused):
# the kit lets its audio thread sleep, and the speaker gets nothing more.
sleep 2.5
before=$(stat -c %s "$work/speaker.raw")
sleep 1
after=$(stat -c %s "$work/speaker.raw")
echo "speaker in one silent second of the round: $((after - before)) bytes"
[ $((after - before)) -le 8192 ] || fail "the audio thread is fed in a silent round"

# Heard: the shots of the two introductions, nothing else.
python3 - "$work/speaker.raw" <<'PY' || fail "what was heard is wrong"
import array, sys
pcm = array.array("h", open(sys.argv[1], "rb").read())
peak = max((abs(v) for v in pcm), default=0)
loud = sum(1 for v in pcm[::2] if abs(v) > 300) / 44100.0
print("speaker: %.1f s written, peak %d, %.2f s above -40 dB" % (len(pcm) / 88200.0, peak, loud))
if peak < 3000:
    sys.exit("the introduction's shot was not heard")
if loud > 2 * 1.8:
    sys.exit("more was heard than two shots of 1.8 s")
PY

# The display goes away under the game: Xlib ends the program from its main
# thread. It must end, and without a fault of its own.
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=
i=0
while kill -0 "$app" 2>/dev/null; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "the game hangs after the display went away"
  sleep 0.1
done
wait "$app"
rc=$?
app=
echo "the game ended with $rc after the display went away"
if grep -E "AddressSanitizer|LeakSanitizer|runtime error|Floating point" "$work/game.log"; then
  fail "a fault after the display went away"
fi
[ $rc -lt 128 ] || fail "the game was killed by signal $((rc - 128))"
echo "ok: hostile sounds"
exit 0
