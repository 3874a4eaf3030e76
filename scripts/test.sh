#!/usr/bin/env bash
# Checks the sources, then builds the game and runs every test twice. The checks come first and fail
# fast: every C++ source matches .clang-format, and no #include crosses the layers. Then a GCC build
# with warnings as errors, and a clang build with AddressSanitizer + UndefinedBehaviorSanitizer
# (which also builds and smoke-runs the fuzzers), then the browser build (scripts/web.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
jobs=$(nproc)

echo "test: checking the format"
if ! scripts/check-format.sh; then
  echo "test: failed: the sources listed above differ from .clang-format;" \
       "scripts/check-format.sh --fix formats them" >&2
  exit 1
fi
echo "test: checking the includes"
if ! scripts/check-includes.sh; then
  echo "test: failed: the includes listed above cross the layers (the rules are in scripts/check-includes.sh)" >&2
  exit 1
fi

echo "test: configuring build (gcc, -Werror)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLA_WERROR=ON -DQUORLA_TESTS=ON -DQUORLA_BENCH=ON >/dev/null
echo "test: building build"
cmake --build build -j "$jobs"
echo "test: running tests in build"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600) | tee build/ctest.log

echo "test: configuring build-asan (clang, ASan + UBSan, fuzzers)"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORLA_WERROR=ON \
  -DQUORLA_SANITIZE=ON -DQUORLA_FUZZ=ON -DQUORLA_TESTS=ON -DQUORLA_BENCH=OFF >/dev/null
echo "test: building build-asan"
cmake --build build-asan -j "$jobs"
echo "test: running tests in build-asan"
# intercept_tls_get_addr=0: clang 14's leak checker guesses where a dynamically loaded library's
# thread-local block starts, and when glibc's malloc happens to return it 16 bytes past a page
# boundary it reads the allocator's chunk header as that block's bounds and crashes while scanning
# ("Tracer caught signal 11"). Mesa's llvmpipe loads such a library. glibc allocates those blocks
# with malloc and keeps them reachable from the thread's own tables, so leak checking loses nothing.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900) | tee build-asan/ctest.log

# The browser build: the engine and game tests under node, then the page in headless Chromium. Its
# libraries are built once into ~/.cache/quorla-web and reused by later runs.
echo "test: the browser build (scripts/web.sh test)"
scripts/web.sh test

# Every run passed. Repeat their CTest summaries so that the log ends with one.
echo "test: build (gcc): $(grep -E 'tests passed, [0-9]+ tests failed out of' build/ctest.log | tail -n 1)"
echo "test: build-asan (clang, sanitizers):"
grep -E 'tests passed, [0-9]+ tests failed out of' build-asan/ctest.log | tail -n 1
echo "test: build-web (emscripten, under node): $(grep -E 'tests passed, [0-9]+ tests failed out of' build-web/ctest.log | tail -n 1)"
