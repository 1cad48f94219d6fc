#!/bin/sh
# The installer under Wine, as an ordinary Windows user runs it: as an
# ordinary Unix user (Wine's files are that user's; root would write
# anywhere) with a prefix of its own.
#   - /S into a folder the user cannot write (Program Files made read-only):
#     exit code not 0, nothing written; the same folder on the folder page:
#     Next answers with a message that the user cannot write there, and
#     nothing is written;
#   - /S /DESKTOP into Program Files: every file in place, a Start-menu and a
#     desktop shortcut with the program's icon, an entry in Apps & features
#     for this user only;
#   - that folder made read-only: the game, started from its Start-menu
#     shortcut, plays a whole round (typed by wine_post_keys) and saves its
#     ranking in %APPDATA%\Sumibara\ranking.dat, nothing in its own folder;
#   - the uninstaller, while the folder is read-only, removes nothing and
#     exits with code 2 (read where it runs in place: _?=);
#   - the uninstaller of that entry removes every file, the shortcuts and the
#     entry, and leaves the ranking;
#   - installed again where the user may write (the default folder), with a
#     ranking an earlier version kept beside the program: the ranking screen
#     shows the results of both, and that ranking is all the uninstaller
#     leaves there.
# Usage: installer.sh WINBIN SRCDIR   (as root; makes the user; a Wine
# prefix of the caller's for the reference program)
user=sumibara-wine
if [ "${INSTALLER_INNER:-}" != 1 ]; then
  winbin=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
  fail() { echo "FAIL: $*"; exit 1; }
  [ "$(id -u)" = 0 ] || { echo "skip: needs root to make its own user"; exit 0; }
  command -v makensis >/dev/null || fail "makensis is not installed (Debian's nsis)"
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /bin/sh "$user" ||
    fail "cannot add the user $user"
  # A folder the user can reach (the build may lie under /root).
  work=$(mktemp -d /tmp/sumibara-installer.XXXXXX) || exit 1
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/stage/sumibara" "$work/home" "$work/tools" || exit 1
  # What a player gets: the program, its kit, its sounds, a read-me.
  cp "$winbin/sumibara.exe" "$winbin/EZSOUND.DLL" "$winbin"/*.wav "$winbin"/*.WAV \
    "$work/stage/sumibara/" && cp "$src/docs/release/README-win32.txt" "$work/stage/sumibara/README.txt" ||
    fail "cannot stage the files"
  COMPRESSOR=zlib bash "$src/tools/installer/build.sh" "$work/stage/sumibara" \
    "$work/sumibara-setup.exe" >"$work/makensis.log" 2>&1 || { cat "$work/makensis.log"; fail "makensis"; }
  # The installer's icon is the program's, at every size (icoutils read it).
  wrestool -x -t group_icon "$work/sumibara-setup.exe" >"$work/setup-icon.ico" 2>/dev/null
  sizes=$(icotool -l "$work/setup-icon.ico" 2>/dev/null |
    sed -n 's/.*--width=\([0-9]*\).*--bit-depth=32.*/\1/p' | tr '\n' ' ')
  [ "$sizes" = "16 24 32 48 256 " ] || fail "the installer's icon holds 32-bit images of '$sizes'"
  (cd "$work" && wine "$winbin/wine_reference.exe" lines 2>/dev/null | tr -d '\r') >"$work/lines.txt"
  [ "$(wc -l <"$work/lines.txt")" -eq 60 ] || fail "no 60 lines"
  # The ranking screen the player must see after the per-user reinstall:
  # the result saved under Program Files and the one kept beside the program.
  mkdir -p "$work/ref" || exit 1
  /usr/bin/python3 "$src/tests/ranking_text.py" --write "$work/ref/ranking.dat" \
    "60,0,test,$(date +%Y/%m/%d),45,2,old,2030/01/01," &&
    (cd "$work/ref" && wine "$winbin/wine_reference.exe" ranking ranking.ppm >/dev/null 2>&1) ||
    fail "no reference ranking"
  cp "$0" "$src/tools/x11/xvfb_session.sh" "$src/tests/ranking_text.py" "$winbin/wine_post_keys.exe" \
    "$winbin/wine_window_texts.exe" \
    "$src/tests/realgame/check_frame.py" "$work/tools/" && cp -r "$src/resources" "$work/tools/" ||
    exit 1
  chown -R "$user" "$work" || exit 1
  chmod 755 "$work"
  runuser -u "$user" -- env -i PATH="$PATH" HOME="$work/home" LANG=ja_JP.UTF-8 INSTALLER_INNER=1 \
    sh "$work/tools/installer.sh" "$work"
  exit $?
fi

# ---------------------------------------------------------------- as the user
work=$1 tools=$1/tools
. "$tools/xvfb_session.sh"
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A device that takes the sound and plays it nowhere.
printf 'pcm.!default { type null }\n' >"$work/alsa.conf"
export ALSA_CONFIG_PATH="$work/alsa.conf"
timeout 300 wineboot -i >/dev/null 2>&1
wineserver -w
unix() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
winenv() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
appdata=$(unix "$(winenv APPDATA)")
profile=$(unix "$(winenv USERPROFILE)")
[ -d "$appdata" ] && [ -d "$profile" ] || fail "no profile folders ($appdata, $profile)"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sumibara'
regval() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"; }
# A shortcut's target and icon: the icon index at 0x38 of the header, then
# the strings after the optional parts.
lnk_icon() {
  /usr/bin/python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
flags, = struct.unpack_from("<I", b, 0x14)
icon, = struct.unpack_from("<i", b, 0x38)
at = 0x4C
if flags & 1:  # the item id list
    at += 2 + struct.unpack_from("<H", b, at)[0]
if flags & 2:  # the link info
    at += struct.unpack_from("<I", b, at)[0]
names = []
for bit in (4, 8, 16, 32, 64):  # name, relative path, working dir, arguments, icon
    if flags & bit:
        n, = struct.unpack_from("<H", b, at)
        s = b[at + 2:at + 2 + 2 * n].decode("utf-16-le") if flags & 0x80 else b[at + 2:at + 2 + n].decode("mbcs", "replace")
        at += 2 + (2 * n if flags & 0x80 else n)
        names.append((bit, s))
print(icon, dict(names).get(64, ""))
PY
}

# NSIS takes /D= only last and unquoted: through cmd, which Wine hands the
# line to as it stands.
setup=$(winepath -w "$work/sumibara-setup.exe" | tr -d '\r')
pf="$WINEPREFIX/drive_c/Program Files"
menu="$appdata/Microsoft/Windows/Start Menu/Programs/Sumibara.lnk"

echo "-- /S into a folder this user cannot write"
chmod a-w "$pf"
wine cmd /c "$setup /S /D=C:\Program Files\Sumibara"
rc=$?
wineserver -w
chmod u+w "$pf"
[ $rc -ne 0 ] || fail "the installer exits with 0 although it could not write"
[ -e "$pf/Sumibara" ] && fail "the refused install made $pf/Sumibara"
[ -e "$menu" ] && fail "the refused install made a shortcut"
wine reg query "$key" >/dev/null 2>&1 && fail "the refused install made an entry in Apps & features"
echo "ok: refused with exit code $rc, nothing written"

echo "-- the same folder on the folder page"
chmod a-w "$pf"
mkdir -p "$work/x0" && start_xvfb "$work/x0"
printf '@"%s" /D=C:\\Program Files\\Sumibara\r\n' "$setup" >"$work/setup.bat"
wine cmd /c "$(winepath -w "$work/setup.bat" | tr -d '\r')" >/dev/null 2>&1 &
texts() { wine "$tools/wine_window_texts.exe" 2>/dev/null | tr -d '\r'; }
i=0
until texts | grep -q '^text: .*Sumibara'; do
  i=$((i + 1)); [ $i -gt 60 ] && fail "no folder page"; sleep 0.5
done
page=$(xdotool search --onlyvisible --name 'Sumibara' 2>/dev/null | head -n 1)
xdotool windowfocus --sync "$page" 2>/dev/null; xdotool key Return   # Next
i=0
until texts | grep -q '^text: このフォルダーには書き込めません'; do
  i=$((i + 1)); [ $i -gt 40 ] && { texts; fail "Next did not say the folder cannot be written"; }
  sleep 0.5
done
echo "ok: $(texts | grep -m 1 '^text: このフォルダーには' | cut -c 7-)"
wineserver -k 2>/dev/null
wineserver -w
stop_xvfb
chmod u+w "$pf"
[ -e "$pf/Sumibara" ] && fail "the refused install made $pf/Sumibara"
[ -e "$menu" ] && fail "the refused install made a shortcut"
wine reg query "$key" >/dev/null 2>&1 && fail "the refused install made an entry in Apps & features"
echo "ok: refused on the folder page, nothing written"

echo "-- /S /DESKTOP into Program Files"
wine cmd /c "$setup /S /DESKTOP /D=C:\Program Files\Sumibara" || fail "the installer failed"
wineserver -w
dir="$pf/Sumibara"
for f in $(cd "$work/stage/sumibara" && ls); do
  cmp -s "$work/stage/sumibara/$f" "$dir/$f" || fail "$f is not installed as it is in the package"
done
[ -f "$dir/uninstall.exe" ] || fail "no uninstaller"
desktop="$profile/Desktop/Sumibara.lnk"
for l in "$menu" "$desktop"; do
  [ -f "$l" ] || fail "no shortcut $l"
  out=$(lnk_icon "$l") idx=${out%% *} icon=${out#* }
  [ "$idx" = 0 ] && [ "$icon" = 'C:\Program Files\Sumibara\sumibara.exe' ] ||
    fail "the shortcut's icon is '$icon' index $idx, not the program's first group (261)"
done
echo "ok: the files, a Start-menu and a desktop shortcut with icon 261 (the first group)"
[ "$(regval "$key" DisplayName)" = Sumibara ] || fail "no entry in Apps & features"
[ "$(regval "$key" DisplayIcon)" = 'C:\Program Files\Sumibara\sumibara.exe,0' ] || fail "the entry has no icon"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sumibara' >/dev/null 2>&1 &&
  fail "the entry is for every user: the install needed administrator rights"
echo "ok: in Apps & features for this user: $(regval "$key" QuietUninstallString)"

echo "-- the folder read-only: a whole round, the ranking in %APPDATA%"
chmod a-w "$dir"
start_xvfb "$work"
trap 'wineserver -k 2>/dev/null; stop_xvfb' EXIT
{
  echo "pause 800"; echo enter; echo "pause 300"; echo enter; echo "pause 300"; echo enter
  echo "pause 300"; echo enter; echo "pause 800"
  while IFS= read -r l; do echo "text $l"; echo enter; echo "pause 50"; done <"$work/lines.txt"
  echo "pause 1000"
  i=0; while [ $i -lt 25 ]; do echo enter; echo "pause 300"; i=$((i + 1)); done
  echo "pause 500"; echo "text test"; echo "pause 200"; echo enter
} >"$work/keys.txt"
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && exec wine start /unix "$menu") >"$work/game.log" 2>&1
wine "$tools/wine_post_keys.exe" "$(winepath -w "$work/keys.txt" | tr -d '\r')" || fail "could not type into the game"
today=$(date +%Y/%m/%d)
ranking="$appdata/Sumibara/ranking.dat"
i=0
until [ "$(/usr/bin/python3 "$tools/ranking_text.py" "$ranking" 2>/dev/null)" = "60,0,test,$today," ]; do
  i=$((i + 1)); [ $i -gt 50 ] && fail "no ranking in %APPDATA%\\Sumibara: $(ls -A "$appdata/Sumibara" 2>&1)"
  sleep 0.2
done
cp "$ranking" "$work/ranking.saved"
[ -z "$(ls "$dir" | grep -i ranking)" ] || fail "the game wrote into its read-only folder"
echo "ok: ranking.dat in %APPDATA%\\Sumibara: 60,0,test,$today,"
wineserver -k
stop_xvfb

echo "-- the uninstaller, the folder still read-only"
uninstaller=$(regval "$key" QuietUninstallString | sed 's/^"\([^"]*\)".*/\1/')
[ -n "$uninstaller" ] || fail "the entry names no uninstaller"
installed=$(ls -A "$dir")
wine "$uninstaller" /S
wineserver -w
# Through a batch file: cmd then waits for it and passes its exit code on.
printf '@"%s" /S _?=C:\\Program Files\\Sumibara\r\n@exit /b %%errorlevel%%\r\n' "$uninstaller" \
  >"$work/uninstall.bat"
wine cmd /c "$(winepath -w "$work/uninstall.bat" | tr -d '\r')"
rc=$?
wineserver -w
[ $rc -eq 2 ] || fail "the uninstaller that could not work exits with $rc, not 2"
[ "$(ls -A "$dir")" = "$installed" ] || fail "the refused uninstall changed the folder: $(ls -A "$dir")"
[ -e "$menu" ] && [ -e "$desktop" ] || fail "the refused uninstall removed a shortcut"
wine reg query "$key" >/dev/null 2>&1 || fail "the refused uninstall removed the entry"
echo "ok: nothing removed, exit code 2"

echo "-- the uninstaller of the entry"
chmod u+w "$dir"   # as the administrator who installed it there
wine "$uninstaller" /S || fail "the uninstaller failed"
wineserver -w
[ -e "$dir" ] && fail "left in the program's folder: $(ls -A "$dir")"
[ -e "$menu" ] && fail "the Start-menu shortcut is left"
[ -e "$desktop" ] && fail "the desktop shortcut is left"
wine reg query "$key" >/dev/null 2>&1 && fail "the entry in Apps & features is left"
[ "$(ls -A "$appdata/Sumibara")" = ranking.dat ] || fail "%APPDATA%\\Sumibara holds $(ls -A "$appdata/Sumibara")"
cmp -s "$ranking" "$work/ranking.saved" || fail "the ranking changed"
echo "ok: every file, the shortcuts and the entry gone; the ranking left"

echo "-- the default folder, with a ranking beside the program"
wine "$work/sumibara-setup.exe" /S || fail "the installer failed"
wineserver -w
local_dir="$(unix "$(winenv LOCALAPPDATA)")/Programs/Sumibara"
[ -f "$local_dir/sumibara.exe" ] || fail "not installed into %LOCALAPPDATA%\\Programs\\Sumibara"
[ -e "$desktop" ] && fail "a desktop shortcut nobody asked for"
/usr/bin/python3 "$tools/ranking_text.py" --write "$local_dir/ranking.dat" "45,2,old,2030/01/01," &&
  : >"$local_dir/ranking.dat.lock" && cp "$local_dir/ranking.dat" "$work/earlier.saved" || exit 1
mkdir -p "$work/x2" && start_xvfb "$work/x2"
printf 'pause 800\ndown\npause 300\nenter\npause 300\n' >"$work/keys.txt"
(cd "$work/elsewhere" && exec wine start /unix "$menu") >"$work/game.log" 2>&1
wine "$tools/wine_post_keys.exe" "$(winepath -w "$work/keys.txt" | tr -d '\r')" || fail "could not reach the ranking"
wid=$(xdotool search --onlyvisible --name '^Sumibara$' 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no window named Sumibara"
i=0
until import -window "$wid" -depth 8 "ppm:$work/ranking.ppm" 2>/dev/null &&
  /usr/bin/python3 "$tools/check_frame.py" "$work/ranking.ppm" "$work/ref/ranking.ppm" \
    "$tools/resources" >"$work/ranking.check" 2>&1; do
  i=$((i + 1)); [ $i -gt 20 ] && { cat "$work/ranking.check"; fail "the ranking screen does not show both results"; }
  sleep 0.5
done
cmp -s "$ranking" "$work/ranking.saved" && cmp -s "$local_dir/ranking.dat" "$work/earlier.saved" ||
  fail "showing the ranking changed a ranking file"
echo "ok: the ranking shows the result of %APPDATA% and the one beside the program"
wineserver -k
stop_xvfb
wine "$(regval "$key" QuietUninstallString | sed 's/^"\([^"]*\)".*/\1/')" /S || fail "the uninstaller failed"
wineserver -w
[ "$(ls -A "$local_dir")" = ranking.dat ] || fail "the program's folder holds: $(ls -A "$local_dir")"
echo "ok: the ranking beside the program is all that is left"
