#!/usr/bin/env bash
# Cross-builds the game for the browser with Debian's emscripten: every library
# from Debian's source packages, built once (static libraries only) into a cache
# outside the clone and reused by every later run and every clone, then the
# game itself with the `web` preset. Idempotent; prints what it does.
#   Output: build/web/jigsaw.js, jigsaw.wasm, jigsaw.data (the page is web/).
#   Cache:  ${XDG_CACHE_HOME:-$HOME/.cache}/jigsaw-web/<library>-<version>
# Usage: build-web.sh [deps]   ("deps" stops after the libraries)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
jobs="${JOBS:-$(nproc)}"
cache="${JIGSAW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/jigsaw-web}"
log() { echo "[web] $*"; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# --- Debian packages: the compiler, the tools that build the libraries, the header-only libraries.
PACKAGES=(emscripten dpkg-dev tcl cmake ninja-build pkg-config nlohmann-json3-dev libglm-dev libcli11-dev libopenal-dev libstb-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing: ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- Source packages need a deb-src entry.
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  log "adding a deb-src entry for bookworm"
  $SUDO tee /etc/apt/sources.list.d/bookworm-src.sources > /dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -q
fi

# --- Debian's emscripten: its JS tools need Debian's node modules (acorn...) and Debian's python.
for d in /usr/share/nodejs /usr/lib/nodejs; do
  if [ -d "$d/acorn" ]; then export NODE_PATH="$d${NODE_PATH:+:$NODE_PATH}"; break; fi
done
export EMSDK_PYTHON=/usr/bin/python3
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
log "emcc $(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p'), NODE_PATH=${NODE_PATH:-}"

mkdir -p "$cache/src" "$cache/build"
# One build of the libraries at a time per cache (two clones may run at once).
exec 9> "$cache/.lock"
flock 9

# Every library's install folder, in build order: later libraries and the game find the
# earlier ones there (CMake's find root path and pkg-config's search path).
roots=()
root_list() { local IFS=';'; echo "${roots[*]}"; }
pc_path() {
  local out="" r
  for r in "${roots[@]}"; do out="$out${out:+:}$r/lib/pkgconfig:$r/share/pkgconfig"; done
  echo "$out"
}

# The newest version of a source package apt offers (the lists are read afresh if they
# know none, e.g. a deb-src entry added by hand).
src_version() {
  local ver
  ver="$(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1)"
  if [ -z "$ver" ]; then
    $SUDO apt-get update -q > /dev/null
    ver="$(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1)"
  fi
  echo "$ver"
}

# Unpacks the Debian source (upstream plus Debian's patches) once; prints its folder.
src_dir() {
  local pkg="$1" ver="$2" dir="$cache/src/$1-${2//[:~]/_}"
  if [ ! -f "$dir/.unpacked" ]; then
    log "fetching the source of $pkg $ver" >&2
    rm -rf "$dir" "$dir.tmp" && mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get source -q "$pkg=$ver" > /dev/null)
    local unpacked
    unpacked="$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)"
    mv "$unpacked" "$dir" && rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

common_flags="-O2 -DNDEBUG"
# CMake's check_type_size reads the size from the linked program, which emscripten
# writes as .js with the data in the .wasm beside it: every size comes out wrong.
# The libraries' checks get wasm32's sizes instead.
type_sizes="SIZE_T=4 UNSIGNED_LONG=4 OFF64_T=8 SIZEOF_INT64_T=8 SIZEOF_LONG=4 SIZEOF_LONG_LONG=8
 SIZEOF_SSIZE_T=4 SIZEOF_WCHAR_T=4 SIZEOF_VOIDP=4 SIZEOF_OFF_T=8 INT16_SIZE=2 UINT16_SIZE=2
 U_INT16_SIZE=2 INT32_SIZE=4 UINT32_SIZE=4 U_INT32_SIZE=4 INT64_SIZE=8 SHORT_SIZE=2 INT_SIZE=4
 LONG_SIZE=4 LONG_LONG_SIZE=8"
seed="$cache/type-sizes.cmake"
for kv in $type_sizes; do
  echo "set(HAVE_${kv%%=*} TRUE CACHE INTERNAL \"\")"
  echo "set(${kv%%=*} ${kv#*=} CACHE INTERNAL \"\")"
done > "$seed"
cmake_dep() {
  # cmake_dep SRC BUILD PREFIX [cmake args...]: configure, build, install a CMake project.
  local src="$1" bld="$2" prefix="$3"; shift 3
  cmake -S "$src" -B "$bld" -G Ninja -Wno-dev -C "$seed" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$common_flags" \
    -DCMAKE_CXX_FLAGS_RELEASE="$common_flags" \
    -DCMAKE_CXX_FLAGS="-fexceptions" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_FIND_ROOT_PATH="$(root_list)" \
    -DCMAKE_PREFIX_PATH="$(root_list)" \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    "$@" > "$bld.configure.log" 2>&1 || { tail -n 40 "$bld.configure.log"; return 1; }
}
ninja_build() { cmake --build "$1" -j "$jobs" ${2:+--target $2} > "$1.build.log" 2>&1 || { tail -n 40 "$1.build.log"; return 1; }; }

# dep NAME SRCPKG: builds the library with build_NAME unless its stamp says it is built
# with the same recipe; adds its folder to the roots.
dep() {
  local name="$1" pkg="$2" ver prefix recipe
  ver="$(src_version "$pkg")"
  [ -n "$ver" ] || { log "no source package $pkg (is the deb-src entry there?)"; exit 1; }
  prefix="$cache/$name-${ver//[:~]/_}"
  # The stamp holds the recipe's hash, so a changed recipe builds again.
  recipe="$( (declare -f "build_$name" cmake_dep; echo "$type_sizes") | sha256sum | cut -c1-16) $common_flags"
  if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$recipe" ]; then
    log "$name $ver: cached"
  else
    local src bld start=$SECONDS
    src="$(src_dir "$pkg" "$ver")"
    bld="$cache/build/$name-${ver//[:~]/_}"
    log "$name $ver: building into the cache"
    rm -rf "$prefix" "$bld" && mkdir -p "$bld"
    export PKG_CONFIG_LIBDIR
    PKG_CONFIG_LIBDIR="$(pc_path)"
    "build_$name" "$src" "$bld" "$prefix"
    echo "$recipe" > "$prefix/.stamp"
    rm -rf "$bld" "$bld".*.log
    log "$name $ver: built in $((SECONDS - start)) s"
  fi
  roots+=("$prefix")
}

write_pc() {
  # write_pc PREFIX NAME VERSION LIBS [REQUIRES]
  mkdir -p "$1/lib/pkgconfig"
  cat > "$1/lib/pkgconfig/$2.pc" <<EOF
prefix=$1
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $2
Description: $2 (static, emscripten)
Version: $3
Requires: ${5:-}
Libs: -L\${libdir} $4
Cflags: -I\${includedir}
EOF
}

build_zlib() {
  # Its own configure (Debian's source drops the Windows files its CMake wants); built
  # out of the source tree, the static library only.
  (cd "$2" && CC=emcc AR=emar RANLIB=emranlib CFLAGS="$common_flags" "$1/configure" --static --prefix="$3" \
     > configure.log 2>&1 && make -j "$jobs" libz.a > make.log 2>&1 && make install > install.log 2>&1) \
    || { tail -n 30 "$2"/*.log; return 1; }
}
build_libpng() {
  cmake_dep "$1" "$2" "$3" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_turbojpeg() {
  # The TurboJPEG API, without SIMD (no wasm SIMD here), and libjpeg's headers: the library holds
  # the libjpeg API too, whose scanlines let the browser re-encode a picture a band at a time.
  cmake_dep "$1" "$2" "$3" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
  ninja_build "$2" turbojpeg-static
  mkdir -p "$3/include" "$3/lib"
  cp "$1/turbojpeg.h" "$1/jpeglib.h" "$1/jmorecfg.h" "$1/jerror.h" "$2/jconfig.h" "$3/include/"
  cp "$2/libturbojpeg.a" "$3/lib/"
  write_pc "$3" libturbojpeg 2.1.5 -lturbojpeg
}
build_freetype() {
  cmake_dep "$1" "$2" "$3" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_harfbuzz() {
  cmake_dep "$1" "$2" "$3" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_sdl2() {
  cmake_dep "$1" "$2" "$3" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_PTHREADS=OFF
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_sdl2_image() {
  # PNG only: the game decodes JPEG through TurboJPEG itself.
  local off=()
  for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do off+=("-DSDL2IMAGE_$f=OFF"); done
  cmake_dep "$1" "$2" "$3" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON "${off[@]}"
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_sdl2_ttf() {
  cmake_dep "$1" "$2" "$3" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_sqlite() {
  # The amalgamation is generated on the host (tclsh and host tools), then cross-compiled.
  # One thread: the browser build has none; no WAL: it needs shared memory the browser's
  # file system lacks (the rollback journal keeps a commit atomic there).
  mkdir -p "$2/host" && (cd "$2/host" && "$1/configure" > ../host.log 2>&1 && make sqlite3.c >> ../host.log 2>&1) \
    || { tail -n 20 "$2/host.log"; return 1; }
  mkdir -p "$3/include" "$3/lib"
  emcc $common_flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL=1 -DSQLITE_OMIT_LOAD_EXTENSION=1 -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$2/host/sqlite3.c" -o "$2/sqlite3.o"
  emar rcs "$3/lib/libsqlite3.a" "$2/sqlite3.o"
  cp "$2/host/sqlite3.h" "$1/src/sqlite3ext.h" "$3/include/"
  write_pc "$3" sqlite3 "$(cat "$1/VERSION")" -lsqlite3
}
build_ogg() {
  cmake_dep "$1" "$2" "$3" -DINSTALL_DOCS=OFF
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_vorbis() {
  cmake_dep "$1" "$2" "$3"
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_flac() {
  cmake_dep "$1" "$2" "$3" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_opus() {
  # The 1.3.1 release lacks one of its CMake files (it only picks a default build type):
  # configured from a copy with an empty one.
  cp -r "$1" "$2/src" && : > "$2/src/opus_buildtype.cmake"
  cmake_dep "$2/src" "$2/build" "$3" -DOPUS_BUILD_PROGRAMS=OFF -DOPUS_BUILD_TESTING=OFF \
    -DOPUS_STACK_PROTECTOR=OFF -DOPUS_INSTALL_PKG_CONFIG_MODULE=ON -DOPUS_INSTALL_CMAKE_CONFIG_MODULE=ON
  ninja_build "$2/build" && cmake --install "$2/build" > /dev/null
}
build_sndfile() {
  cmake_dep "$1" "$2" "$3" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF \
    -DENABLE_MPEG=OFF -DENABLE_EXTERNAL_LIBS=ON -DINSTALL_MANPAGES=OFF -DENABLE_PACKAGE_CONFIG=ON
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_pugixml() {
  cmake_dep "$1" "$2" "$3" -DPUGIXML_BUILD_TESTS=OFF
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_fmt() {
  cmake_dep "$1" "$2" "$3" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_FUZZ=OFF -DFMT_INSTALL=ON
  ninja_build "$2" && cmake --install "$2" > /dev/null
}
build_libmd() {
  # MD5 alone (the picture cache's names): one source file, no configuration to speak of
  # (its configure predates emscripten).
  mkdir -p "$3/include" "$3/lib" && : > "$2/config.h"
  emcc $common_flags -I"$2" -I"$1/include" -c "$1/src/md5.c" -o "$2/md5.o"
  emar rcs "$3/lib/libmd.a" "$2/md5.o"
  cp "$1/include/md5.h" "$3/include/"
  write_pc "$3" libmd 1.0.4 -lmd
}

dep zlib zlib
dep libpng libpng1.6
dep turbojpeg libjpeg-turbo
dep freetype freetype
dep harfbuzz harfbuzz
dep sdl2 libsdl2
dep sdl2_image libsdl2-image
dep sdl2_ttf libsdl2-ttf
dep sqlite sqlite3
dep ogg libogg
dep vorbis libvorbis
dep flac flac
dep opus opus
dep sndfile libsndfile
dep pugixml pugixml
dep fmt fmtlib
dep libmd libmd

# Header-only libraries from their Debian -dev packages, staged (with their CMake
# files) so the cross build never sees the host's /usr/include; and OpenAL Soft's
# headers (the standard API and the extensions' constants emscripten's OpenAL implements
# too), as emscripten's own al.h and alc.h lack the extension headers' macros.
hdr_key="$( (dpkg-query -W -f='${Version} ' nlohmann-json3-dev libglm-dev libcli11-dev libopenal-dev libstb-dev emscripten; echo "with AL and stb headers") | sha256sum | cut -c1-12)"
headers="$cache/headers-$hdr_key"
if [ ! -f "$headers/.stamp" ]; then
  log "staging the header-only libraries"
  rm -rf "$headers" && mkdir -p "$headers/include" "$headers/share/cmake"
  cp -r /usr/include/nlohmann /usr/include/glm /usr/include/CLI /usr/include/stb "$headers/include/"
  cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/glm /usr/share/cmake/CLI11 "$headers/share/cmake/"
  mkdir -p "$headers/include/AL"
  cp /usr/include/AL/al.h /usr/include/AL/alc.h /usr/include/AL/alext.h /usr/include/AL/efx.h "$headers/include/AL/"
  touch "$headers/.stamp"
else
  log "header-only libraries: cached"
fi
roots+=("$headers")
flock -u 9

# The libraries' folders for the game's configure (read by the `web` preset's CMake).
printf '%s\n' "${roots[@]}" > "$cache/roots.txt"
[ "${1:-}" = "deps" ] && { log "libraries ready"; exit 0; }

# The board templates are cut at build time by the cutter, a host program: it comes
# from the desktop debug build (built if missing), never from the cross build.
log "building the cutter on the host (debug preset)"
# With the host's pkg-config search path, not the cross-built libraries'.
unset PKG_CONFIG_LIBDIR
cmake --preset debug > /dev/null
cmake --build --preset debug -j "$jobs" --target jigsaw_cutter > /dev/null
cutter="$repo/build/debug/jigsaw_cutter"
[ -x "$cutter" ] || cutter="$(find "$repo/build/debug" -name jigsaw_cutter -type f -perm -u+x | head -1)"

log "configuring preset web"
# A library rebuilt into a new folder: the old folders are cached in the configuration too.
if [ -f build/web/CMakeCache.txt ] && ! grep -qxF "JIGSAW_WEB_ROOTS:STRING=$(root_list)" build/web/CMakeCache.txt; then
  log "the libraries changed: configuring afresh"
  rm -f build/web/CMakeCache.txt
fi
export PKG_CONFIG_LIBDIR
PKG_CONFIG_LIBDIR="$(pc_path)"
cmake --preset web -DJIGSAW_WEB_ROOTS="$(root_list)" -DJIGSAW_HOST_CUTTER="$cutter" > /dev/null
log "building preset web with $jobs jobs"
cmake --build --preset web -j "$jobs"
# The page, its manifest and service worker, and the icons, beside the build: the folder
# is what the front serves.
if [ -d web ]; then
  log "copying the page (web/) and the icons into build/web"
  cp -r web/. build/web/
  mkdir -p build/web/icons
  for size in 256 512; do cp packaging/icons/com.pebblepine.jigsawtrails-$size.png build/web/icons/; done
fi
log "done: build/web/jigsaw.js, jigsaw.wasm, jigsaw.data"
