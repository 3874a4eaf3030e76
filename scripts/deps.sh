#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test. Safe to run again: it skips
# the install when every package is present. Usage: scripts/deps.sh [play|test]
set -euo pipefail

what=${1:-test}
packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libgl1-mesa-dri
  libstb-dev libfreetype-dev libpugixml-dev libsqlite3-dev libcli11-dev nlohmann-json3-dev
  libcairo2-dev fonts-wqy-microhei lame
)
if [ "$what" = test ]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev default-jdk-headless
             clang libclang-rt-14-dev clang-format xvfb xauth x11-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
echo "deps: done"
