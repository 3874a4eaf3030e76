#!/usr/bin/env bash
# The game in the browser: builds it with emscripten into build-web/ (index.html, quorla.js,
# quorla.wasm, quorla.data), tests it under node and in headless Chromium, or serves it.
#
#   scripts/web.sh           build, then serve build-web/ on 127.0.0.1 and print the address
#   scripts/web.sh build     build only
#   scripts/web.sh test      build, run the engine and game tests under node (CTest label web), then
#                            the browser test (tests/web/browser.test.mjs) in Debian's Chromium
#   scripts/web.sh serve     serve what is built
#   scripts/web.sh deps      only the packages and the libraries (steps 1 and 2)
#
# Steps, each skipped when its result is already there (a second run only rebuilds what changed):
#  1. host packages: the game's own (scripts/deps.sh test: the asset generator and GoogleTest's
#     sources), Debian's emscripten, chromium, tcl (SQLite's amalgamation is made by a Tcl script) and
#     dpkg-dev (apt-get source unpacks with it); installed as root or through sudo.
#  2. SQLite, FreeType and pugixml for WebAssembly: Debian's source packages, fetched with apt-get
#     source through a private apt configuration (its own deb-src list of the machine's mirrors, its
#     own state and cache; the machine's apt sources are left alone), built with emcc into a prefix
#     under the cache folder. Emscripten's ports are not used: they download from elsewhere.
#  3. the assets: drawn by a native build of the generator (build-web/host, the `assets` target).
#  4. the game and the tests, with cmake/web-emscripten.cmake, in build-web/.
# Environment:
#   QUORLA_WEB_CACHE   where the dependencies are built (default ~/.cache/quorla-web); a cold run
#                      fills it, later runs reuse it
#   QUORLA_WEB_JOBS    parallel build jobs (default: the number of cores, at most 6)
#   QUORLA_WEB_PORT    the port `serve` listens on (default 8080; 0: any free port)
# Exit status: 0 on success, 1 when a test failed, 2 when a step failed.
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/build-web
host_build=$build/host
cache=${QUORLA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorla-web}
cores=$(nproc)
jobs=${QUORLA_WEB_JOBS:-$((cores < 6 ? cores : 6))}
what=${1:-play}
started=$SECONDS

say() { echo "web: $*"; }
die() {
  echo "web: $*" >&2
  exit 2
}

case $what in
  play | build | test | serve | deps) ;;
  -h | --help)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *) die "unknown command '$what' (build, test, serve, or none to build and serve)" ;;
esac

# The toolchain's own needs: its JavaScript tools find their modules in Debian's node folder.
export NODE_PATH=/usr/share/nodejs

# --- 1. host packages --------------------------------------------------------------------------
host_packages() {
  "$src/scripts/deps.sh" test
  local missing=() p
  for p in emscripten chromium tcl dpkg-dev nodejs; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # A node from elsewhere (not Debian's package) serves as well.
  if [[ " ${missing[*]} " == *" nodejs "* ]] && command -v node >/dev/null && command -v npm >/dev/null; then
    missing=("${missing[@]/nodejs/}")
  fi
  local wanted=()
  for p in "${missing[@]}"; do [ -n "$p" ] && wanted+=("$p"); done
  [ ${#wanted[@]} -eq 0 ] && return
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || die "need root or sudo to install: ${wanted[*]}"
    sudo=(sudo)
  fi
  say "installing ${wanted[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${wanted[@]}"
}

# --- 2. the libraries for WebAssembly ----------------------------------------------------------
# machine_mirrors: the machine's Debian mirrors of this release (scripts/lib/apt-mirrors.sh).
. "$src/scripts/lib/apt-mirrors.sh"

# The Debian source packages built, and what the prefix is made from (a change builds it anew).
source_packages=(sqlite3 freetype pugixml)
recipe=6

fetch_sources() {
  local apt_dir=$cache/apt mirrors sources
  if [ "$(cat "$cache/src/.packages" 2>/dev/null)" = "${source_packages[*]}" ]; then
    say "sources: already unpacked in $cache/src"
    return
  fi
  mirrors=$(machine_mirrors deb-src) || die "the machine's Debian mirrors cannot be read"
  [ -n "$mirrors" ] || die "found no Debian mirror in /etc/apt/sources.list*"
  sources=$(while read -r uri suite key; do
    if [ "$key" = - ]; then
      echo "deb-src $uri $suite main"
    else
      echo "deb-src [signed-by=$key] $uri $suite main"
    fi
  done <<<"$mirrors")
  mkdir -p "$apt_dir"/{etc/apt.conf.d,etc/preferences.d,etc/sources.list.d,lists/partial,archives/partial}
  printf '%s\n' "$sources" >"$apt_dir/etc/sources.list"
  [ -f "$apt_dir/status" ] || : >"$apt_dir/status"
  cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::Main "$apt_dir/etc/apt.conf";
Dir::Etc::Parts "$apt_dir/etc/apt.conf.d";
Dir::Etc::SourceList "$apt_dir/etc/sources.list";
Dir::Etc::SourceParts "$apt_dir/etc/sources.list.d";
Dir::Etc::Preferences "$apt_dir/etc/preferences";
Dir::Etc::PreferencesParts "$apt_dir/etc/preferences.d";
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "$apt_dir/status";
Dir::Cache "$apt_dir";
Dir::Cache::Archives "$apt_dir/archives";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
Dir::Log "$apt_dir";
APT::Sandbox::User "root";
Acquire::Languages "none";
EOF
  say "sources: package lists from $(awk '{print $1 " " $2}' <<<"$mirrors" | paste -sd, - | sed 's/,/, /g')"
  APT_CONFIG=$apt_dir/apt.conf apt-get -q update >"$cache/update.log" 2>&1 || {
    cat "$cache/update.log" >&2
    die "apt-get update (private deb-src configuration) failed"
  }
  rm -rf "$cache/src"
  mkdir -p "$cache/src"
  (cd "$cache/src" && APT_CONFIG=$apt_dir/apt.conf apt-get -q source "${source_packages[@]}") \
    >"$cache/source.log" 2>&1 || {
    cat "$cache/source.log" >&2
    die "apt-get source ${source_packages[*]} failed"
  }
  echo "${source_packages[*]}" >"$cache/src/.packages"
}

# The one unpacked tree of a source package (its folder is name-version).
source_dir() {
  local d
  d=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1)
  [ -n "$d" ] || die "no unpacked source of $1 in $cache/src"
  echo "$d"
}

build_libraries() {
  local prefix=$1 work=$cache/work d
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix"/{include,lib/pkgconfig}

  # SQLite: the amalgamation made by its own build (a Tcl script), compiled as one file. No threads
  # in the browser, no extensions loaded at run time.
  d=$(source_dir sqlite3)
  say "libraries: sqlite3 ($(basename "$d"))"
  mkdir -p "$work/sqlite3"
  (cd "$work/sqlite3" && "$d/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) || {
    tail -n 30 "$work/sqlite3/configure.log" "$work/sqlite3/make.log" >&2 || true
    die "making sqlite3.c failed"
  }
  local version
  version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$work/sqlite3/sqlite3.h")
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$work/sqlite3/sqlite3.c" -o "$work/sqlite3/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3/sqlite3.o"
  cp "$work/sqlite3/sqlite3.h" "$work/sqlite3/sqlite3ext.h" "$prefix/include/"
  cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine (WebAssembly)
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF

  # FreeType without its optional codecs (compressed fonts, PNG glyphs, shaping): the game's fonts
  # are plain TrueType.
  d=$(source_dir freetype)
  say "libraries: freetype ($(basename "$d"))"
  emcmake cmake -S "$d" -B "$work/freetype" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DBUILD_SHARED_LIBS=OFF >"$work/freetype.log" 2>&1 &&
    cmake --build "$work/freetype" -j "$jobs" >>"$work/freetype.log" 2>&1 &&
    cmake --install "$work/freetype" >>"$work/freetype.log" 2>&1 || {
    tail -n 40 "$work/freetype.log" >&2
    die "building freetype failed"
  }

  d=$(source_dir pugixml)
  say "libraries: pugixml ($(basename "$d"))"
  emcmake cmake -S "$d" -B "$work/pugixml" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF \
    >"$work/pugixml.log" 2>&1 &&
    cmake --build "$work/pugixml" -j "$jobs" >>"$work/pugixml.log" 2>&1 &&
    cmake --install "$work/pugixml" >>"$work/pugixml.log" 2>&1 || {
    tail -n 40 "$work/pugixml.log" >&2
    die "building pugixml failed"
  }
  # GoogleTest for the test programs, from Debian's own copy of its sources (googletest); no
  # threads in the browser build.
  say "libraries: googletest (/usr/src/googletest)"
  emcmake cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=ON -DBUILD_SHARED_LIBS=OFF \
    >"$work/googletest.log" 2>&1 &&
    cmake --build "$work/googletest" -j "$jobs" >>"$work/googletest.log" 2>&1 &&
    cmake --install "$work/googletest" >>"$work/googletest.log" 2>&1 || {
    tail -n 40 "$work/googletest.log" >&2
    die "building googletest failed"
  }

  # The header-only libraries, copied with their CMake packages: the browser build may not search
  # the machine's /usr/include, where the C library's headers are the wrong ones.
  say "libraries: nlohmann-json, CLI11, stb (headers)"
  cp -r /usr/include/nlohmann /usr/include/CLI /usr/include/stb "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$prefix/share/cmake/"
  rm -rf "$work"
}

libraries() {
  local key
  key=$( (emcc --version | head -n 1; printf '%s\n' "${source_packages[@]}" "recipe-$recipe") |
    sha256sum | cut -c1-16)
  prefix=$cache/prefix-$key
  if [ -f "$prefix/.done" ]; then
    say "libraries: cached in $prefix"
    return
  fi
  local t0=$SECONDS
  mkdir -p "$cache"
  fetch_sources
  build_libraries "$prefix"
  touch "$prefix/.done"
  # Prefixes of older recipes are not used again.
  find "$cache" -mindepth 1 -maxdepth 1 -type d -name 'prefix-*' ! -path "$prefix" -exec rm -rf {} +
  say "libraries: built in $((SECONDS - t0)) s into $prefix"
}

# --- 3. the assets -----------------------------------------------------------------------------
host_assets() {
  if [ ! -f "$host_build/build.ninja" ]; then
    say "assets: configuring the native generator in build-web/host"
    cmake -S "$src" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLA_TESTS=OFF \
      -DQUORLA_BENCH=OFF >"$build/host-configure.log" 2>&1 || {
      cat "$build/host-configure.log" >&2
      die "configuring the native asset build failed"
    }
  fi
  say "assets: generating"
  cmake --build "$host_build" --target assets -j "$jobs" >"$build/host-build.log" 2>&1 || {
    tail -n 40 "$build/host-build.log" >&2
    die "generating the assets failed (build-web/host-build.log)"
  }
}

# --- 4. the game -------------------------------------------------------------------------------
game() {
  local tests=$1
  if [ ! -f "$build/build.ninja" ] || ! grep -qxF "QUORLA_WEB_PREFIX:PATH=$prefix" "$build/CMakeCache.txt" ||
     [ "$(cat "$build/.tests" 2>/dev/null)" != "$tests" ]; then
    say "game: configuring build-web"
    # Another prefix: what the last configure found in the old one must go.
    grep -qxF "QUORLA_WEB_PREFIX:PATH=$prefix" "$build/CMakeCache.txt" 2>/dev/null ||
      rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$src/cmake/web-emscripten.cmake" -DQUORLA_WEB_PREFIX="$prefix" \
      -DQUORLA_HOST_ASSETS_DIR="$host_build/assets" -DQUORLA_WERROR=ON \
      -DQUORLA_TEST_FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc -DQUORLA_TESTS="$tests" \
      -DQUORLA_BENCH=OFF >"$build/configure.log" 2>&1 || {
      cat "$build/configure.log" >&2
      die "configuring build-web failed"
    }
    echo "$tests" >"$build/.tests"
  fi
  say "game: building build-web"
  cmake --build "$build" -j "$jobs" || die "building build-web failed"
  local f
  for f in index.html quorla.js quorla.wasm quorla.data; do
    [ -f "$build/$f" ] || die "the build made no build-web/$f"
  done
  say "game: build-web/quorla.wasm $(stat -c %s "$build/quorla.wasm") bytes," \
    "build-web/quorla.data $(stat -c %s "$build/quorla.data") bytes"
}

# The browser test's one npm package, in the project's own folder (build-web/node), not globally.
browser_driver() {
  local dir=$build/node
  if [ -f "$dir/node_modules/playwright-core/package.json" ]; then return; fi
  say "browser test: installing playwright-core into build-web/node"
  mkdir -p "$dir"
  cp "$src/tests/web/package.json" "$dir/package.json"
  (cd "$dir" && npm install --no-audit --no-fund --loglevel=error) || die "npm install playwright-core failed"
}

serve() {
  [ -f "$build/index.html" ] || die "nothing built yet (scripts/web.sh build)"
  exec node "$src/tests/web/serve.mjs" "$build" "${QUORLA_WEB_PORT:-8080}"
}

mkdir -p "$build"
if [ "$what" = serve ]; then serve; fi
host_packages
libraries
[ "$what" = deps ] && exit 0
host_assets
if [ "$what" = test ]; then
  game ON
  say "node tests: running the tests labelled web"
  status=0
  (cd "$build" && ctest -L web --output-on-failure -j "$jobs" --timeout 900) | tee "$build/ctest.log" ||
    status=1
  browser_driver
  say "browser test: headless Chromium"
  node "$src/tests/web/browser.test.mjs" "$build" || status=1
  say "done in $((SECONDS - started)) s"
  grep -E 'tests passed, [0-9]+ tests failed out of' "$build/ctest.log" | tail -n 1 | sed 's/^/web: node: /'
  exit $status
fi
game OFF
say "built in $((SECONDS - started)) s"
if [ "$what" = play ]; then serve; fi
