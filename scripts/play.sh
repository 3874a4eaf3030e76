#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh play
echo "play: configuring build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "play: building the game"
cmake --build build -j "$(nproc)" --target quorla
echo "play: starting build/app/quorla $*"
exec build/app/quorla "$@"
