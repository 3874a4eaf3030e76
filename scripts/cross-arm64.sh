#!/usr/bin/env bash
# Cross-builds the engine, the game, the desktop program and the test programs for aarch64 (64-bit
# ARM Linux) and runs the engine and game tests under qemu-aarch64-static, to show whether a match
# plays out on aarch64 exactly as on x86_64 (tests/game/arena/Determinism_test.cpp and its golden hash).
#
# Steps, each skipped when its result is already there (a second run only rebuilds what changed):
#  1. host packages: the game's own (scripts/deps.sh play: the asset generator needs them), Debian's
#     g++-aarch64-linux-gnu and qemu-user-static; installed as root or through sudo.
#  2. the arm64 sysroot: the -dev packages the build needs, with their dependencies as apt resolves
#     them, downloaded through a private apt configuration (its own sources list for the machine's
#     Debian mirror with [arch=arm64], its own state, lists and cache under build-arm64/sysroot/apt)
#     and unpacked with dpkg-deb -x into build-arm64/sysroot/root. The machine's own dpkg and apt
#     state is not touched (no dpkg --add-architecture).
#  3. the assets: drawn by a native build of the generator (build-arm64/host, the `assets` target
#     only); the generator's output is the same on every machine, and an aarch64 build of it could
#     not run at build time.
#  4. the cross build in build-arm64 (toolchain file cmake/aarch64-linux-gnu.cmake).
#  5. the tests labelled engine and game under qemu, then a summary with the determinism result.
#     Not run: the labels e2e (the tests start the aarch64 program as a child process, which the
#     kernel cannot run without qemu registered in binfmt_misc), display (drawing through SDL video
#     and Mesa under an emulator), jni (needs an arm64 JVM; the jni targets are not built), assets
#     (the generator is not built for the target) and fuzz (clang builds only).
#
# Usage: scripts/cross-arm64.sh [--refresh] [ctest arguments...]
#   --refresh   fetch the package lists again and unpack the sysroot anew
# Environment:
#   QUORLA_ARM64_BUILD      the cross build folder (default build-arm64)
#   QUORLA_ARM64_CXXFLAGS   extra compiler flags for the cross build (say -ffp-contract=off, to see
#                           what it changes); best with a build folder of its own
#   QUORLA_ARM64_MIRROR     a Debian mirror URI to use instead of the machine's mirrors (read from
#                           /etc/apt/sources.list*); only this release's main suite is taken from it
#   QUORLA_ARM64_JOBS       parallel build and test jobs (default: the number of cores)
# Exit status: 0 when every test ran passed, 1 when a test failed, 2 when a step failed.
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORLA_ARM64_BUILD:-$src/build-arm64}
case $build in /*) ;; *) build=$src/$build ;; esac
cache=$src/build-arm64/sysroot
host_build=$src/build-arm64/host
sysroot=$cache/root
jobs=${QUORLA_ARM64_JOBS:-$(nproc)}
refresh=0
if [ "${1:-}" = --refresh ]; then
  refresh=1
  shift
fi
started=$SECONDS

say() { echo "cross-arm64: $*"; }
die() {
  echo "cross-arm64: $*" >&2
  exit 2
}

# The arm64 packages the build needs (apt adds their dependencies). The C library and libstdc++
# headers come with the cross compiler; the font is the one the text tests draw with.
sysroot_packages=(
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libstb-dev libfreetype-dev libpugixml-dev
  libsqlite3-dev libcli11-dev nlohmann-json3-dev zlib1g-dev libgtest-dev libgmock-dev
  fonts-wqy-microhei
)

# --- 1. host packages --------------------------------------------------------------------------
"$src/scripts/deps.sh" play
missing=()
for p in g++-aarch64-linux-gnu qemu-user-static; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    die "need root or sudo to install: ${missing[*]}"
  fi
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

# --- 2. the arm64 sysroot ----------------------------------------------------------------------
# machine_mirrors: the machine's Debian mirrors of this release (scripts/lib/apt-mirrors.sh).
. "$src/scripts/lib/apt-mirrors.sh"

if [ -n "${QUORLA_ARM64_MIRROR:-}" ]; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirrors="${QUORLA_ARM64_MIRROR} $codename -"
else
  mirrors=$(machine_mirrors) || die "the machine's Debian mirrors cannot be read"
fi
[ -n "$mirrors" ] || die "found no Debian mirror in /etc/apt/sources.list* (set QUORLA_ARM64_MIRROR)"
sources=$(while read -r uri suite key; do
  if [ "$key" = - ]; then
    echo "deb [arch=arm64] $uri $suite main"
  else
    echo "deb [arch=arm64 signed-by=$key] $uri $suite main"
  fi
done <<<"$mirrors")

apt_dir=$cache/apt
mkdir -p "$apt_dir"/{etc/apt.conf.d,etc/preferences.d,etc/sources.list.d,lists/partial,archives/partial}
printf '%s\n' "$sources" >"$apt_dir/etc/sources.list"
[ -f "$apt_dir/status" ] || : >"$apt_dir/status"  # nothing installed: apt resolves the whole closure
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
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";
APT::Install-Suggests "false";
APT::Sandbox::User "root";
Acquire::Languages "none";
EOF
private_apt() { APT_CONFIG=$apt_dir/apt.conf "$@"; }

# The sysroot is made again when the package list, the mirrors or this recipe change.
key=$( (printf '%s\n' "${sysroot_packages[@]}" "$sources" recipe-1) | sha256sum | cut -d' ' -f1)
if [ $refresh = 1 ] || [ ! -d "$sysroot" ] || [ "$(cat "$cache/root.key" 2>/dev/null)" != "$key" ]; then
  t0=$SECONDS
  say "sysroot: arm64 package lists from $(awk '{print $1 " " $2}' <<<"$mirrors" | paste -sd, - | sed 's/,/, /g')"
  private_apt apt-get -q update >"$cache/update.log" 2>&1 || {
    cat "$cache/update.log" >&2
    die "apt-get update (private arm64 configuration) failed"
  }
  # Which packages (name, version, arch) apt picks: the sysroot holds exactly these.
  private_apt apt-get -s install "${sysroot_packages[@]}" >"$cache/plan.txt" 2>&1 || {
    cat "$cache/plan.txt" >&2
    die "apt cannot resolve the arm64 packages"
  }
  private_apt apt-get -q -y install --download-only "${sysroot_packages[@]}" >"$cache/download.log" 2>&1 || {
    cat "$cache/download.log" >&2
    die "downloading the arm64 packages failed"
  }
  debs=()
  while read -r name version arch; do
    deb=$apt_dir/archives/${name}_${version//:/%3a}_${arch}.deb
    [ -f "$deb" ] || die "apt planned $name $version ($arch) but $deb is not there"
    debs+=("$deb")
  done < <(sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) [^[]*\[\([^]]*\)\].*/\1 \2 \3/p' "$cache/plan.txt")
  [ ${#debs[@]} -gt 0 ] || die "apt planned no packages (see $cache/plan.txt)"
  rm -rf "$sysroot" "$cache/root.key"
  mkdir -p "$sysroot"
  for deb in "${debs[@]}"; do
    dpkg-deb -x "$deb" "$sysroot"
  done
  # Links to absolute paths would leave the sysroot (and find the host's files): make them relative.
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    ln -sfn "$(realpath -m -s --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
  done < <(find "$sysroot" -type l -lname '/*' -print0)
  echo "$key" >"$cache/root.key"
  say "sysroot: ${#debs[@]} packages unpacked into $sysroot in $((SECONDS - t0)) s"
else
  say "sysroot: up to date ($(grep -c '^Inst ' "$cache/plan.txt") packages in $sysroot)"
fi

# --- 3. the assets, from a native build of the generator ---------------------------------------
if [ ! -f "$host_build/build.ninja" ]; then
  cmake -S "$src" -B "$host_build" -G Ninja -DQUORLA_TESTS=OFF \
    -DQUORLA_BENCH=OFF >"$src/build-arm64/host-configure.log" 2>&1 || {
    cat "$src/build-arm64/host-configure.log" >&2
    die "configuring the native asset build failed"
  }
fi
cmake --build "$host_build" --target assets -j "$jobs" || die "generating the assets failed"

# --- 4. the cross build ------------------------------------------------------------------------
mkdir -p "$build"
cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/aarch64-linux-gnu.cmake" \
  -DQUORLA_ARM64_SYSROOT="$sysroot" \
  -DQUORLA_HOST_ASSETS_DIR="$host_build/assets" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="${QUORLA_ARM64_CXXFLAGS:-}" \
  -DQUORLA_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_JNI=ON >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log" >&2
  die "configuring the cross build failed"
}
cmake --build "$build" -j "$jobs" || die "the cross build failed"
for exe in "$build/tests/engine_tests" "$build/tests/game_tests"; do
  file -b "$exe" | grep -q 'ARM aarch64' || die "$exe is not an aarch64 program"
done

# --- 5. the tests under qemu -------------------------------------------------------------------
log=$build/ctest-arm64.log
set +e
# Death tests run in a forked child that, in the default style, executes the test program again:
# the kernel cannot run an aarch64 program without qemu registered in binfmt_misc, so they fork only.
export GTEST_DEATH_TEST_STYLE=fast
ctest --test-dir "$build" -L '^(engine|game)$' -j "$jobs" --timeout 900 --output-on-failure "$@" 2>&1 |
  tee "$log"
ctest_status=${PIPESTATUS[0]}
set -e

# ctest's closing lines: "NN% tests passed, F tests failed out of T", then the lists of the tests
# that did not run (skipped) and of those that failed, one "<tab>N - name (why)" line each.
section() {
  awk -v head="$1" '$0 ~ head { inside = 1; next } inside && /^\t/ { sub(/^\t *[0-9]+ - /, ""); print; next }
                    { inside = 0 }' "$log"
}
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests* failed out of.*/\1/p' "$log" | tail -1)
total=${total:-0}
failed=${failed:-0}
skipped_list=$(section '^The following tests did not run:')
failed_list=$(section '^The following tests FAILED:')
skipped=$(grep -c . <<<"$skipped_list" || true)
passed=$((total - failed - skipped))

echo
say "summary ($(file -b "$build/tests/game_tests" | cut -d, -f2 | sed 's/^ //') programs, under $(qemu-aarch64-static --version | head -1))"
say "  build: $build; $((SECONDS - started)) s in all"
say "  tests run: $total (labels engine, game); passed: $passed; failed: $failed; skipped: $skipped"
say "  not run: labels e2e, display, jni, assets, fuzz (see the header of scripts/cross-arm64.sh)"
if [ -n "$skipped_list" ]; then
  while IFS= read -r line; do say "  skipped: $line"; done <<<"$skipped_list"
fi
if [ -n "$failed_list" ]; then
  while IFS= read -r line; do say "  failed: $line"; done <<<"$failed_list"
fi
determinism=$(grep -E '^[ 0-9/]*Test +#[0-9]+: Determinism' "$log" || true)
if [ -z "$determinism" ]; then
  say "  determinism: NOT RUN (no Determinism test among those run)"
  det_ok=0
else
  det_ok=1
  while read -r line; do
    name=$(sed 's/.*: \([^ ]*\) .*/\1/' <<<"$line")
    if grep -q ' Passed ' <<<"$line"; then
      say "  determinism: PASS $name"
    else
      say "  determinism: FAIL $name"
      det_ok=0
    fi
  done <<<"$determinism"
  # What the failed determinism tests said: each gtest failure, from its "file:line: Failure" line
  # to its message (the test's messages name the hash, or say that two runs differ; at most 8 lines).
  awk '/^[ 0-9\/]*Test +#[0-9]+: / { inside = ($0 ~ /: Determinism/ && $0 !~ / Passed /); left = 0; next }
       inside && /: Failure$/ { left = 8 }
       left > 0 { print; left--; if ($0 ~ /hash is 0x|runs .* differ/) left = 0 }' "$log" |
    while IFS= read -r line; do say "    $line"; done
fi
if [ "$det_ok" = 1 ]; then
  say "  determinism on aarch64: the golden hash holds"
else
  say "  determinism on aarch64: the golden hash does NOT hold"
fi
echo "$passed passed, $failed failed, $skipped skipped"
if [ "$ctest_status" -ne 0 ] || [ "$failed" -gt 0 ] || [ "$total" = 0 ]; then
  exit 1
fi
exit 0
