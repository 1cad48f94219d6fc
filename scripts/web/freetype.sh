#!/usr/bin/env bash
# FreeType for the web build, from Debian's own source package (with Debian's
# patches, so the glyphs match the desktop's libfreetype6), compiled with
# emscripten into a static library. Emscripten's own ports would download it.
# Usage: freetype.sh OUTDIR   (OUTDIR/install/{include,lib} when done)
set -euo pipefail
out="$(mkdir -p "$1" && cd "$1" && pwd)"
stamp="$out/install/lib/libfreetype.a"
[ -f "$stamp" ] && exit 0
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The source package through a private apt list of deb-src lines: the
# machine's own sources (deb only) and apt state stay as they are.
apt_dir="$out/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$out/src"
uris=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
suite=$(sed -n 's/^Suites: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
if [ -z "$uris" ]; then
  uris=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) \([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
  suite=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) \([^ ]*\) .*/\3/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
fi
: "${uris:=http://deb.debian.org/debian}" "${suite:=bookworm}"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uris $suite main" >"$apt_dir/sources.list"
opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
if ! ls "$out"/src/freetype-*/CMakeLists.txt >/dev/null 2>&1; then
  apt-get "${opts[@]}" -qq update
  # The same version as the desktop's library where the list has it.
  version=$(dpkg-query -W -f="\${Version}" "libfreetype6:$(dpkg --print-architecture)" 2>/dev/null || true)
  (cd "$out/src" && { [ -n "$version" ] && apt-get "${opts[@]}" -qq source "freetype=$version" ||
    apt-get "${opts[@]}" -qq source freetype; }) >/dev/null
fi
srcdir=$(ls -d "$out"/src/freetype-*/ | head -n 1)
# The smooth rasteriser flattens curves by forward differences on x86-64 and
# arm64 (the desktops) and by binary splits elsewhere; the two differ by a
# level at some edges of grey-level glyphs. The browser build takes the
# desktops' way (plain 64-bit C, no SSE needed), so its text is the same.
grays="$srcdir/src/smooth/ftgrays.c"
if ! grep -q __EMSCRIPTEN__ "$grays"; then
  perl -pi -e 's/^#if FT_SSE2(\s+)\|\|/#if FT_SSE2 || defined( __EMSCRIPTEN__ )$1||/' "$grays"
  grep -q __EMSCRIPTEN__ "$grays" || { echo "cannot adapt $grays" >&2; exit 1; }
fi
emcmake cmake -S "$srcdir" -B "$out/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$out/install" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
cmake --build "$out/build" -j"${SUMIBARA_JOBS:-8}" >/dev/null
cmake --install "$out/build" >/dev/null
echo "FreeType for the web: $stamp"
