#!/usr/bin/env bash
# Prepares what the browser build needs: Debian's Emscripten, Node, Chromium and fonttools (the page's font
# is cut to the game's glyphs), and the C libraries
# (zlib, SDL2, SDL2_mixer, FreeType, SDL2_ttf, Bullet) built for wasm from Debian's own source packages,
# because Emscripten's ports download from the internet. Each library is built once per package version
# into a cache outside the build tree; a second run takes seconds. Prints the install prefix last.
#   scripts/web-deps.sh [--jobs N]
set -euo pipefail

JOBS=${WB_JOBS:-5}
while (($#)); do
  case $1 in
    --jobs) JOBS=$2; shift 2 ;;
    *) echo "web-deps: unknown argument $1" >&2; exit 2 ;;
  esac
done

CACHE=${WB_WEB_CACHE:-$HOME/.cache/waybound-web}
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

apt_updated=0
apt_update() { if ((apt_updated == 0)); then $SUDO apt-get update; apt_updated=1; fi; }

missing=()
for p in emscripten chromium dpkg-dev fonttools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "web-deps: installing ${missing[*]}" >&2
  apt_update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Source packages come from the same archive the machine installs from: a deb-src twin of each deb entry.
SRC_LIST=/etc/apt/sources.list.d/waybound-src.sources
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version'; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ $f == "$SRC_LIST" ]] && continue
    awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ {sub(/Types:[^\n]*/,"Types: deb-src"); print}' "$f" >>"$tmp"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
    [[ -s $tmp.list ]] && $SUDO cp "$tmp.list" /etc/apt/sources.list.d/waybound-src.list
  fi
  [[ -s $tmp ]] && $SUDO cp "$tmp" "$SRC_LIST"
  rm -f "$tmp" "$tmp.list"
  apt_updated=0
  apt_update
fi

export NODE_PATH=/usr/share/nodejs  # Debian's Emscripten optimizer finds its modules there
# Emscripten builds its system libraries into its cache on first use; a user who cannot write the
# packaged one gets a cache of their own.
if [[ -z ${EM_CACHE:-} && ! -w $(em-config CACHE) ]]; then export EM_CACHE=$CACHE/emcache; fi
mkdir -p "$CACHE"

PREFIX=$CACHE/prefix
mkdir -p "$PREFIX"

# build NAME SOURCE-PACKAGE CMAKE-ARGS...: fetches the Debian source, builds and installs into PREFIX,
# remembered by a stamp that carries the package version.
fetch() {  # fetch NAME SOURCE-PACKAGE: sets dir and stamp; returns 1 when already built
  local name=$1 pkg=$2
  local version
  version=$(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2; exit}')
  [[ -n $version ]] || { echo "web-deps: no source package $pkg" >&2; exit 1; }
  stamp=$PREFIX/.stamp-$name-${version//[:~+]/_}
  [[ -f $stamp ]] && return 1
  dir=$CACHE/$name-${version//[:~+]/_}
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "web-deps: building $name $version" >&2
  (cd "$dir" && apt-get source --download-only "$pkg=$version" >/dev/null 2>&1 && dpkg-source --no-check -x ./*.dsc src >/dev/null)
}

build() {
  local name=$1 pkg=$2 dir stamp
  shift 2
  fetch "$name" "$pkg" || return 0
  emcmake cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/configure.log" 2>&1 || { tail -40 "$dir/configure.log" >&2; exit 1; }
  cmake --build "$dir/build" -j "$JOBS" >"$dir/build.log" 2>&1 || { tail -40 "$dir/build.log" >&2; exit 1; }
  cmake --install "$dir/build" >"$dir/install.log" 2>&1 || { tail -40 "$dir/install.log" >&2; exit 1; }
  rm -rf "$dir/build"
  touch "$stamp"
}

# zlib's CMake file wants the Windows resources the Debian source leaves out: two commands do.
build_zlib() {
  local dir stamp
  fetch zlib zlib || return 0
  (cd "$dir/src" && emcc -O2 -DHAVE_UNISTD_H -c adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
     infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c && emar rcs libz.a ./*.o)
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  cp "$dir/src/libz.a" "$PREFIX/lib/"
  cp "$dir/src/zlib.h" "$dir/src/zconf.h" "$PREFIX/include/"
  touch "$stamp"
}

build_zlib
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
build freetype freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2-mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OGG=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
build sdl2-ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" \
  -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a"
build bullet bullet -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
  -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF

# Header-only libraries: the host's copies (their CMake files are relocatable), beside the wasm
# libraries so the build finds one prefix.
for h in nlohmann_json:nlohmann glm:glm; do
  if [[ ! -d $PREFIX/include/${h#*:} ]]; then cp -r "/usr/include/${h#*:}" "$PREFIX/include/"; fi
  if [[ ! -d $PREFIX/share/cmake/${h%%:*} ]]; then
    mkdir -p "$PREFIX/share/cmake"
    cp -r "/usr/share/cmake/${h%%:*}" "$PREFIX/share/cmake/"
  fi
done
# stb_image is compiled from its header; only the header is needed.
if [[ ! -d $PREFIX/include/stb ]]; then cp -r /usr/include/stb "$PREFIX/include/"; fi

# pkg-config files the wasm builds do not install; WebGL is part of the browser, so GLES has no library.
pc() {  # pc NAME LIBS CFLAGS
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<PC
prefix=$PREFIX
Name: $1
Description: $1 for the browser build
Version: 0
Libs: -L\${prefix}/lib $2
Cflags: $3
PC
}
pc SDL2_mixer "-lSDL2_mixer" "-I\${prefix}/include/SDL2"
pc SDL2_ttf "-lSDL2_ttf -lfreetype" "-I\${prefix}/include/SDL2"
pc glesv2 "" ""

echo "$PREFIX"
