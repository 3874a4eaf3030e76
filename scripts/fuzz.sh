#!/usr/bin/env bash
# Runs every fuzz target for a while: scripts/fuzz.sh [MINUTES] [TARGET...]
# MINUTES is per target (default 5). The targets are built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz. Each keeps the corpus it grows in build-fuzz/corpus/<target>
# (its seeds from fuzz/seeds/<target> are read as well) and writes what it finds to
# build-fuzz/findings/<target>/. The last line of each run says its executions and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-5}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "fuzz: MINUTES must be a whole number of at least 1, not \"$minutes\"" >&2
  exit 2
fi
shift || true

scripts/deps.sh test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORLA_SANITIZE=ON -DQUORLA_FUZZ=ON -DQUORLA_TESTS=OFF -DQUORLA_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  findings=build-fuzz/findings/$t
  mkdir -p "$corpus" "$findings"
  dict=()
  [ -f "fuzz/dicts/$t.dict" ] && dict=(-dict="fuzz/dicts/$t.dict")
  echo "fuzz: $t for $minutes min"
  log=build-fuzz/findings/$t.log
  if build-fuzz/fuzz/"$t" -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "${dict[@]}" "$corpus" "fuzz/seeds/$t" >"$log" 2>&1; then
    echo "fuzz: $t: $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$log" | sed "s/^/fuzz: $t: /"
  else
    echo "fuzz: $t FOUND A FAULT; the input is in $findings/, the log in $log" >&2
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults found by: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: every target ran $minutes min without a fault"
